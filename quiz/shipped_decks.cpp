// The shipped decks' data, each as the text of a deck file.
//
// Who is in a deck: the member states of the United Nations and its two observer states (the Holy
// See as Vatican City, and Palestine), each in its region of the United Nations' statistical
// standard (M49); so Russia is in Europe, and Turkiye, Cyprus and the Caucasus are in Asia. Names
// are the common English short names in plain ASCII, as the first deck has them ("Bogota"); where
// a country asked for a name of its own in English, that name (Cabo Verde, Cote d'Ivoire, Czechia,
// Eswatini, North Macedonia, Timor-Leste, Turkiye). Where a country has more than one capital, the
// first is its capital in law or, where the roles are shared out, its seat of government (Bolivia
// keeps the first bank's La Paz), and the others follow as alternatives, accepted under --lenient.
#include "quiz/shipped_decks.h"

#include <algorithm>
#include <array>

namespace {

// The quiz's first bank: its twelve countries in their order.
constexpr std::string_view SOUTH_AMERICA = R"(# South America: its twelve sovereign states.
Peru,Lima
Brazil,Brasilia
Argentina,Buenos Aires
Chile,Santiago
Colombia,Bogota
Venezuela,Caracas
# La Paz is the seat of government, Sucre the capital in the constitution.
Bolivia,La Paz,Sucre
Uruguay,Montevideo
Ecuador,Quito
Guyana,Georgetown
Paraguay,Asuncion
Suriname,Paramaribo
)";

constexpr std::string_view NORTH_AMERICA = R"(# North America with Central America and the Caribbean: 23 states.
# The capitals named after a saint are written as their countries write them, and accepted spelt
# out.
Antigua and Barbuda,St. John's,Saint John's
Bahamas,Nassau
Barbados,Bridgetown
Belize,Belmopan
Canada,Ottawa
Costa Rica,San Jose
Cuba,Havana
Dominica,Roseau
Dominican Republic,Santo Domingo
El Salvador,San Salvador
Grenada,St. George's,Saint George's
Guatemala,Guatemala City
Haiti,Port-au-Prince
Honduras,Tegucigalpa
Jamaica,Kingston
Mexico,Mexico City
Nicaragua,Managua
Panama,Panama City
Saint Kitts and Nevis,Basseterre
Saint Lucia,Castries
Saint Vincent and the Grenadines,Kingstown
Trinidad and Tobago,Port of Spain
# Washington, D.C.: an answer stops at a comma, so the city's name is the answer.
United States,Washington
)";

constexpr std::string_view EUROPE = R"(# Europe: 43 member states of the United Nations and Vatican City.
Albania,Tirana
Andorra,Andorra la Vella
Austria,Vienna
Belarus,Minsk
Belgium,Brussels
Bosnia and Herzegovina,Sarajevo
Bulgaria,Sofia
Croatia,Zagreb
Czechia,Prague
Denmark,Copenhagen
Estonia,Tallinn
Finland,Helsinki
France,Paris
Germany,Berlin
Greece,Athens
Hungary,Budapest
Iceland,Reykjavik
Ireland,Dublin
Italy,Rome
Latvia,Riga
Liechtenstein,Vaduz
Lithuania,Vilnius
Luxembourg,Luxembourg
Malta,Valletta
Moldova,Chisinau
Monaco,Monaco
Montenegro,Podgorica
# Amsterdam is the capital in the constitution; government and parliament sit in The Hague.
Netherlands,Amsterdam,The Hague
North Macedonia,Skopje
Norway,Oslo
Poland,Warsaw
Portugal,Lisbon
Romania,Bucharest
Russia,Moscow
San Marino,San Marino
Serbia,Belgrade
Slovakia,Bratislava
Slovenia,Ljubljana
Spain,Madrid
Sweden,Stockholm
Switzerland,Bern
Ukraine,Kyiv
United Kingdom,London
Vatican City,Vatican City
)";

constexpr std::string_view AFRICA = R"(# Africa: its 54 member states of the United Nations.
Algeria,Algiers
Angola,Luanda
# Porto-Novo is the capital in the constitution, Cotonou the seat of government.
Benin,Porto-Novo,Cotonou
Botswana,Gaborone
Burkina Faso,Ouagadougou
# Gitega has been the political capital since 2019; Bujumbura stays the economic capital.
Burundi,Gitega,Bujumbura
Cabo Verde,Praia
Cameroon,Yaounde
Central African Republic,Bangui
Chad,N'Djamena
Comoros,Moroni
# Yamoussoukro is the capital, Abidjan the seat of most of the government.
Cote d'Ivoire,Yamoussoukro,Abidjan
Democratic Republic of the Congo,Kinshasa
Djibouti,Djibouti
Egypt,Cairo
# Ciudad de la Paz was declared the capital in January 2026; the government moves from Malabo
# within a year of it.
Equatorial Guinea,Ciudad de la Paz,Malabo
Eritrea,Asmara
# Mbabane is the seat of government, Lobamba the royal and legislative capital.
Eswatini,Mbabane,Lobamba
Ethiopia,Addis Ababa
Gabon,Libreville
Gambia,Banjul
Ghana,Accra
Guinea,Conakry
Guinea-Bissau,Bissau
Kenya,Nairobi
Lesotho,Maseru
Liberia,Monrovia
Libya,Tripoli
Madagascar,Antananarivo
Malawi,Lilongwe
Mali,Bamako
Mauritania,Nouakchott
Mauritius,Port Louis
Morocco,Rabat
Mozambique,Maputo
Namibia,Windhoek
Niger,Niamey
Nigeria,Abuja
Republic of the Congo,Brazzaville
Rwanda,Kigali
Sao Tome and Principe,Sao Tome
Senegal,Dakar
Seychelles,Victoria
Sierra Leone,Freetown
Somalia,Mogadishu
# Pretoria is the seat of government, Cape Town of parliament, Bloemfontein of the highest court
# of appeal.
South Africa,Pretoria,Cape Town,Bloemfontein
South Sudan,Juba
Sudan,Khartoum
# Dodoma has been the capital since 1996; Dar es Salaam, the capital before it, held the
# government until it moved to Dodoma, which it finished in 2023.
Tanzania,Dodoma,Dar es Salaam
Togo,Lome
Tunisia,Tunis
Uganda,Kampala
Zambia,Lusaka
Zimbabwe,Harare
)";

constexpr std::string_view ASIA = R"(# Asia: 47 member states of the United Nations and Palestine.
Afghanistan,Kabul
Armenia,Yerevan
Azerbaijan,Baku
Bahrain,Manama
Bangladesh,Dhaka
Bhutan,Thimphu
Brunei,Bandar Seri Begawan
Cambodia,Phnom Penh
China,Beijing
Cyprus,Nicosia
Georgia,Tbilisi
India,New Delhi
Indonesia,Jakarta
Iran,Tehran
Iraq,Baghdad
Israel,Jerusalem
Japan,Tokyo
Jordan,Amman
Kazakhstan,Astana
Kuwait,Kuwait City
Kyrgyzstan,Bishkek
Laos,Vientiane
Lebanon,Beirut
# Kuala Lumpur is the capital, Putrajaya the seat of government.
Malaysia,Kuala Lumpur,Putrajaya
Maldives,Male
Mongolia,Ulaanbaatar
Myanmar,Naypyidaw
Nepal,Kathmandu
North Korea,Pyongyang
Oman,Muscat
Pakistan,Islamabad
# Palestine proclaims Jerusalem its capital and claims East Jerusalem; its government sits in
# Ramallah.
Palestine,East Jerusalem,Jerusalem,Ramallah
Philippines,Manila
Qatar,Doha
Saudi Arabia,Riyadh
Singapore,Singapore
South Korea,Seoul
# Sri Jayawardenepura Kotte is the capital, where parliament sits; Colombo is the commercial
# capital and holds most of the government.
Sri Lanka,Sri Jayawardenepura Kotte,Colombo
Syria,Damascus
Tajikistan,Dushanbe
Thailand,Bangkok
Timor-Leste,Dili
Turkiye,Ankara
Turkmenistan,Ashgabat
United Arab Emirates,Abu Dhabi
Uzbekistan,Tashkent
Vietnam,Hanoi
Yemen,Sanaa
)";

constexpr std::string_view OCEANIA = R"(# Oceania: its 14 member states of the United Nations.
Australia,Canberra
Fiji,Suva
# South Tarawa, the southern islets of Tarawa atoll, is the capital, often named Tarawa.
Kiribati,South Tarawa,Tarawa
Marshall Islands,Majuro
Micronesia,Palikir
# Nauru has no official capital; Yaren holds its parliament and government.
Nauru,Yaren
New Zealand,Wellington
Palau,Ngerulmud
Papua New Guinea,Port Moresby
Samoa,Apia
Solomon Islands,Honiara
Tonga,Nuku'alofa
Tuvalu,Funafuti
Vanuatu,Port Vila
)";

constexpr std::array<ShippedDeck, 6> SHIPPED_DECKS{{
    {DEFAULT_DECK, SOUTH_AMERICA},
    {"north-america", NORTH_AMERICA},
    {"europe", EUROPE},
    {"africa", AFRICA},
    {"asia", ASIA},
    {"oceania", OCEANIA},
}};

}  // namespace

std::span<const ShippedDeck> shippedDecks() { return SHIPPED_DECKS; }

const ShippedDeck* findShippedDeck(std::string_view name) {
    const auto found = std::ranges::find(SHIPPED_DECKS, name, &ShippedDeck::name);
    return found == SHIPPED_DECKS.end() ? nullptr : &*found;
}

Deck deckOf(const ShippedDeck& shipped) { return parseDeckText(shipped.text).deck; }

const Deck& defaultDeck() {
    static const Deck deck = deckOf(SHIPPED_DECKS.front());
    return deck;
}
