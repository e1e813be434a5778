// The Windows build's own ways with the progress file: a save that waits out another program's
// handle on the file, and the wide command line split as the C runtime splits main's.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/file_store.h"
#include "platform/windows/command_line_split.h"
#include "platform/windows/wide_text.h"

namespace {

class WindowsFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring temporary(MAX_PATH, L'\0');
        temporary.resize(GetTempPathW(MAX_PATH, temporary.data()));
        folder = temporary + L"capital-quiz-test-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_NE(CreateDirectoryW(folder.c_str(), nullptr), 0);
        path = folder + L"\\progress.txt";
    }

    void TearDown() override {
        // The held file keeps its lock's handle as a number; the lock goes before its folder.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        if (file.lockHandle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.lockHandle));
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        do {
            DeleteFileW((folder + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(search, &found) != 0);
        FindClose(search);
        RemoveDirectoryW(folder.c_str());
    }

    // Another program's handle on the file that lets it be read and written, but not replaced.
    HANDLE holdWithoutDeleteSharing() const {
        return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    std::wstring folder;
    std::wstring path;
    platform::HeldFile file;
};

TEST_F(WindowsFileStoreTest, ASaveWaitsOutAHandleThatSharesNoDeleting) {
    ASSERT_EQ(platform::holdFile(platform::narrow(path), file).outcome, platform::FileOutcome::Done);
    HANDLE other = holdWithoutDeleteSharing();
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    std::thread release([other] {
        Sleep(300);
        CloseHandle(other);
    });
    const platform::FileResult saved = platform::saveHeldFile(file, "Peru 2\n");
    release.join();
    EXPECT_EQ(saved.outcome, platform::FileOutcome::Done) << saved.reason;
    std::string contents;
    ASSERT_EQ(platform::readHeldFile(file, 100, contents).outcome, platform::FileOutcome::Done);
    EXPECT_EQ(contents, "Peru 2\n");

    // A handle kept for good ends the wait with a failure, and the file as it was.
    other = holdWithoutDeleteSharing();
    EXPECT_EQ(platform::saveHeldFile(file, "Peru 3\n").outcome, platform::FileOutcome::Failed);
    CloseHandle(other);
    ASSERT_EQ(platform::readHeldFile(file, 100, contents).outcome, platform::FileOutcome::Done);
    EXPECT_EQ(contents, "Peru 2\n");
}

// A second holder that reaches the file by its short 8.3 name finds the same lock.
TEST_F(WindowsFileStoreTest, AHeldFileIsHeldUnderItsShortNameToo) {
    const std::wstring longPath = folder + L"\\learner's progress.txt";
    ASSERT_EQ(platform::holdFile(platform::narrow(longPath), file).outcome, platform::FileOutcome::Done);
    std::wstring shortPath(MAX_PATH, L'\0');
    shortPath.resize(GetShortPathNameW(longPath.c_str(), shortPath.data(), MAX_PATH));
    ASSERT_FALSE(shortPath.empty());
    ASSERT_NE(shortPath.substr(shortPath.rfind(L'\\')), longPath.substr(longPath.rfind(L'\\')));
    platform::HeldFile second;
    EXPECT_EQ(platform::holdFile(platform::narrow(shortPath), second).outcome, platform::FileOutcome::Held);
}

TEST(CommandLineSplitTest, ArgumentsAreSplitAsTheCRuntimeSplitsThem) {
    struct Case {
        std::wstring line;
        std::vector<std::wstring> arguments;
    };
    const Case cases[] = {
        {L"quiz", {L"quiz"}},
        {L"\"C:\\Program Files\\quiz.exe\" --seed 3", {L"C:\\Program Files\\quiz.exe", L"--seed", L"3"}},
        {L"C:\\a\\quiz.exe  \t --progress=\u8fdb\u5ea6.txt ", {L"C:\\a\\quiz.exe", L"--progress=\u8fdb\u5ea6.txt"}},
        {L"q \"abc\" d e", {L"q", L"abc", L"d", L"e"}},
        {L"q a\\\\b d\"e f\"g h", {L"q", L"a\\\\b", L"de fg", L"h"}},
        {L"q a\\\\\\\"b c d", {L"q", L"a\\\"b", L"c", L"d"}},
        {L"q a\\\\\\\\\"b c\" d e", {L"q", L"a\\\\b c", L"d", L"e"}},
        {L"q a\"b\"\" c d", {L"q", L"ab\" c d"}},
        {L"q \"\" x", {L"q", L"", L"x"}},
        {L"q C:\\dir\\", {L"q", L"C:\\dir\\"}},
        {L"", {L""}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::splitCommandLine(c.line), c.arguments) << platform::narrow(c.line);
}

}  // namespace
