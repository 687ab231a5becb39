// The roster table. Places are twips: on the game window the player pictures wait in a row at
// 9480 and the opponent pictures at 10080, below the window at either of its heights.
#include "game/Roster.h"

#include <cstring>

namespace rinkulo {
namespace {

constexpr PictureRef none{};
constexpr Spot nowhere{0, 0};

// clang-format off
constexpr std::array<Character, 27> cast{{
    // entry, caption, image, tooltip, width, height, stretched, skill, opponent cue,
    //   opponent picture, its places on Form1, Win, loose,
    //   player picture, its places on Form1, Win, loose, login picture, its home, login cue, login tooltip, tooltip on Form1
    {"Alien", "Alien", "char_alien", "Visitor", 480, 480, false, 80, nullptr,
        {"Alien", 0}, {6240, 10080}, {6120, 6120}, {6240, 7200},
        {"Alien", 1}, {6240, 9480}, {6240, 5520}, {6360, 6480}, {"Alien", 0}, {3480, 2160}, nullptr, "Visitor", true},
    {"Chef", "Chef", "char_chef", "Chef", 420, 480, false, 55, "sounds\\Chef.wav",
        {"Chef"}, {10200, 10080}, {10080, 6120}, {10200, 7200},
        {"Chef2"}, {7680, 9480}, {8040, 5520}, {8640, 6480}, {"Chef2"}, {3120, 2160}, "sounds\\Chef.wav", "Chef", true},
    {"Cow", "Cow", "char_cow", "Cow", 480, 480, false, 10, "sounds\\cow.wav",
        {"Cow", 1}, {8160, 10080}, {8040, 6120}, {8160, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Death", "Death", "char_death", "Death", 480, 480, false, 100, "sounds\\Death.wav",
        {"death", 0}, {960, 10080}, {840, 6120}, {960, 7200},
        {"death", 1}, {960, 9480}, {960, 5520}, {1080, 6480}, {"death", 1}, {240, 2160}, "sounds\\Death.wav", "Death", false},
    {"Dravok", "Dravok", "char_dravok", "Dravok", 480, 480, false, 100, "sounds\\Dravok.wav",
        {"Dravok", 1}, {2040, 10080}, {1920, 6120}, {2040, 7200},
        {"Dravok", 0}, {2040, 9480}, {2040, 5520}, {2160, 6480}, {"Dravok", 0}, {720, 2160}, "sounds\\Dravok.wav", "Dravok", false},
    {"Freak", "Freak", "char_freak", "freak", 480, 480, false, 20, nullptr,
        {"freak", 2}, {6720, 10080}, {6600, 6120}, {6720, 7200},
        {"freak", 0}, {6720, 9480}, {6720, 5520}, {6840, 6480}, {"freak", 2}, {2160, 2160}, nullptr, "Freak", true},
    {"Grandpa", "Obrin's Grandpa", "char_grandpa", "Obrin's Grandpa", 480, 450, false, 20, "sounds\\grandpa.wav",
        {"Grandpa"}, {4200, 10080}, {4080, 6120}, {4200, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Gusk", "Gusk", "char_gusk", "Gusk", 480, 480, false, 60, "sounds\\Gusk.wav",
        {"Gusk"}, {9600, 10080}, {9480, 6120}, {9600, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Jorvin", "Jorvin", "char_jorvin", "Jorvin", 480, 480, false, 50, "sounds\\jorvin.wav",
        {"Jorvin", 0}, {2640, 10080}, {2520, 6120}, {2640, 7200},
        {"Jorvin", 3}, {2640, 9480}, {2640, 5520}, {2760, 6480}, {"Jorvin", 3}, {1320, 1560}, "sounds\\Jorvin.wav", "Jorvin", false},
    {"Kitty", "Kitty", "char_kitty", "Kitty", 480, 480, false, 10, "sounds\\kitty.wav",
        {"Cat", 7}, {7680, 10080}, {7560, 6120}, {7680, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Lumeno", "Lumeno", "char_lumeno", "Lumeno", 465, 480, true, 100, "sounds\\lumeno.wav",
        {"Lumeno"}, {7200, 10080}, {7080, 6120}, {7200, 7200},
        {"Lumeno2"}, {7200, 9480}, {7440, 5520}, {8040, 6480}, {"Lumeno2"}, {2640, 2160}, "sounds\\Lumeno.wav", "Lumeno", true},
    {"Mr Blomp", "Mr Blomp", "char_mrblomp", "Mr Blomp", 465, 465, true, 45, "sounds\\Mr Blomp.wav",
        {"MrBlomp", 0}, {12360, 10080}, {12240, 6120}, {120, 7680},
        {"MrBlomp", 1}, {4200, 9480}, {4200, 5520}, {4320, 6480}, {"MrBlomp", 0}, {3120, 1560}, "sounds\\Mr Blomp.wav", "Mr Blomp", true},
    {"Mr Hat", "Mr Hat", "char_mrhat", "Mr Hat", 480, 480, false, 25, "sounds\\Mr Hat.wav",
        {"Mrhat", 11}, {5160, 10080}, {5040, 6120}, {5160, 7200},
        {"Mrhat", 0}, {5160, 9480}, {5160, 5520}, {5280, 6480}, {"Mrhat", 11}, {3480, 1560}, "sounds\\Mr Hat.wav", "Mr Hat", true},
    {"Mr Tuvold", "Mr Tuvold", "char_mrtuvold", nullptr, 480, 465, false, 55, "sounds\\Mr Tuvold.wav",
        {"mrtuvold", 0}, {11760, 10080}, {11640, 6120}, {11760, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Mullo", "Mullo", "char_mullo", "Mullo", 480, 480, false, 50, "sounds\\mullo.wav",
        {"Mullo", 4}, {480, 10080}, {360, 6120}, {480, 7200},
        {"Mullo", 0}, {480, 9480}, {480, 5520}, {600, 6480}, {"Mullo", 4}, {360, 1560}, "sounds\\Mullo.wav", "Mullo", true},
    {"Obrin", "Obrin", "char_obrin", "Obrin", 480, 480, false, 40, "sounds\\obrin.wav",
        {"Obrin", 2}, {13320, 10080}, {13200, 6120}, {480, 7680},
        {"Obrin", 0}, {4680, 9480}, {4680, 5520}, {4800, 6480}, {"Obrin", 2}, {840, 1560}, "sounds\\obrin.wav", "Obrin", true},
    {"Orvek", "Orvek", "char_orvek", "Orvek", 480, 480, false, 90, "sounds\\Orvek.wav",
        {"Orvek", 0}, {3720, 10080}, {3600, 6120}, {3720, 7200},
        {"Orvek", 4}, {3720, 9480}, {3720, 5520}, {3840, 6480}, {"Orvek", 4}, {1200, 2160}, "sounds\\Orvek.wav", "Orvek", false},
    {"Pelna", "Pelna", "char_pelna", "Pelna", 480, 480, false, 15, "sounds\\Pelna.wav",
        {"Pelna", 0}, {3240, 10080}, {3120, 6120}, {3240, 7200},
        {"Pelna", 6}, {3240, 9480}, {3240, 5520}, {3360, 6480}, {"Pelna", 6}, {2760, 1560}, nullptr, "Pelna", false},
    {"Pig", "Pig", "char_pig", "Pig", 480, 480, false, 10, nullptr,
        {"Pig", 8}, {8640, 10080}, {8520, 6120}, {8640, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Quibbs", "Quibbs", "char_quibbs", "Quibbs", 390, 450, false, 20, "sounds\\quibbs.wav",
        {"quibbs", 0}, {120, 10080}, {0, 6120}, {120, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Tegg", "Tegg", "char_tegg", "Tegg", 480, 480, false, 35, "sounds\\Tegg.wav",
        {"tegg"}, {11160, 10080}, {11040, 6120}, {11160, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Tubric", "Tubric", "char_tubric", "Tubric", 480, 480, false, 50, "sounds\\Beefcake.wav",
        {"Tubric", 1}, {12840, 10080}, {12720, 6120}, {960, 7680},
        {"Tubric", 0}, {0, 9480}, {0, 5520}, {120, 6480}, {"Tubric", 1}, {1800, 1560}, "sounds\\beefcake.wav", "Tubric", true},
    {"Tubric as Zolgar", "Tubric as Zolgar", "char_tzolgar", "Tubric as Zolgar", 480, 480, false, 75, nullptr,
        {"TZolgar", 3}, {5760, 10080}, {5640, 6120}, {5760, 7200},
        {"TZolgar", 0}, {5760, 9480}, {5760, 5520}, {5880, 6480}, {"TZolgar", 3}, {1680, 2160}, "sounds\\TZolgar.wav", "Tubric as Zolgar", true},
    {"Ulmaro", "Ulmaro", "char_ulmaro", "Ulmaro", 390, 480, false, 20, "sounds\\Ulmaro.wav",
        {"Ulmaro"}, {9120, 10080}, {9000, 6120}, {9120, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Uncle Fostro", "Uncle Fostro", "char_fostro", "Uncle Fostro", 420, 480, false, 60, "sounds\\Fostro.wav",
        {"Fostro", 1}, {10680, 10080}, {10560, 6120}, {10680, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Yelmo", "Yelmo", "char_yelmo", "Yelmo", 390, 480, false, 20, "sounds\\Yelmo.wav",
        {"Yelmo", 1}, {4800, 10080}, {4680, 6120}, {4800, 7200},
        none, nowhere, nowhere, nowhere, none, nowhere, nullptr, nullptr, false},
    {"Zub", "Zub", "char_zub", "Zub", 480, 480, false, 5, "sounds\\Zub.wav",
        {"Zub", 0}, {1440, 10080}, {1320, 6120}, {1440, 7200},
        {"Zub", 5}, {1440, 9480}, {1440, 5520}, {1560, 6480}, {"Baby", 5}, {2280, 1560}, "sounds\\Zub.wav", "Zub", true},
}};
// clang-format on

}  // namespace

QString controlName(const PictureRef& ref)
{
    return ref.index >= 0 ? QStringLiteral("%1(%2)").arg(QLatin1String(ref.name)).arg(ref.index)
                          : QString::fromLatin1(ref.name);
}

std::span<const Character> roster()
{
    return cast;
}

const Character* characterByEntry(const char* entry)
{
    for (const Character& character : cast)
        if (std::strcmp(character.entry, entry) == 0)
            return &character;
    return nullptr;
}

}  // namespace rinkulo
