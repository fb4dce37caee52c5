#pragma once
// Every key the game keeps in the progress store, spelled once. Writers and readers of progress
// name keys through this header only; the spellings are fixed by players' existing saves
// ("levelThere", "forthLocked", "SoundControll", "PlayerCoins" with a capital P included).
//
// Families: the unlock and star keys are picked by level number (0 = first level), the purchase
// keys by shop slot (1 to 4). A number without a key in its family yields an empty view, which
// callers treat as "nothing to store".
#include <array>
#include <cstddef>
#include <string_view>

namespace ll::ProgressKeys {

// The player's cash balance (integer, 0 and up).
inline constexpr std::string_view playerCash = "playerCash";

// Unlock flags of the second to tenth level (integer, non-zero = open).
inline constexpr std::string_view levelTwo = "levelTwo";
inline constexpr std::string_view levelThere = "levelThere";
inline constexpr std::string_view levelFour = "levelFour";
inline constexpr std::string_view levelFive = "levelFive";
inline constexpr std::string_view levelSix = "levelSix";
inline constexpr std::string_view levelSeven = "levelSeven";
inline constexpr std::string_view levelEight = "levelEight";
inline constexpr std::string_view levelNine = "levelNine";
inline constexpr std::string_view levelTen = "levelTen";

// Star rating of the latest completion of each level (integer 1 to 3, 0 = never completed).
inline constexpr std::string_view levelOneStars = "levelOneStars";
inline constexpr std::string_view levelTwoStars = "levelTwoStars";
inline constexpr std::string_view levelThreeStars = "levelThreeStars";
inline constexpr std::string_view levelFourStars = "levelFourStars";
inline constexpr std::string_view levelFiveStars = "levelFiveStars";
inline constexpr std::string_view levelSixStars = "levelSixStars";
inline constexpr std::string_view levelSevenStars = "levelSevenStars";
inline constexpr std::string_view levelEightStars = "levelEightStars";
inline constexpr std::string_view levelNineStars = "levelNineStars";
inline constexpr std::string_view levelTenStars = "levelTenStars";

// Purchase flags of the four shop slots (integer; despite the names, 1 = bought).
inline constexpr std::string_view firstLocked = "firstLocked";
inline constexpr std::string_view secondLocked = "secondLocked";
inline constexpr std::string_view thirdLocked = "thirdLocked";
inline constexpr std::string_view forthLocked = "forthLocked";

// The last sound choice (integer, 1 on, 0 off).
inline constexpr std::string_view SoundControll = "SoundControll";
// Rewarded-video coin counter (integer, 0 and up).
inline constexpr std::string_view PlayerCoins = "PlayerCoins";
// Player name (text; always stored empty).
inline constexpr std::string_view playerName = "playerName";

// Number of levels, and of shop slots.
inline constexpr int levelCount = 10;
inline constexpr int shopSlotCount = 4;

// Unlock key by level number; level 0 is always open and has none.
inline constexpr std::array<std::string_view, levelCount> unlockKeys = {
    std::string_view{}, levelTwo, levelThere, levelFour, levelFive,
    levelSix,           levelSeven, levelEight, levelNine, levelTen};

// Star key by level number.
inline constexpr std::array<std::string_view, levelCount> starKeys = {
    levelOneStars, levelTwoStars,   levelThreeStars, levelFourStars,  levelFiveStars,
    levelSixStars, levelSevenStars, levelEightStars, levelNineStars, levelTenStars};

// Purchase key by shop slot, slot 1 at index 0.
inline constexpr std::array<std::string_view, shopSlotCount> shopSlotKeys = {
    firstLocked, secondLocked, thirdLocked, forthLocked};

// The unlock key of level number `level`; empty for level 0 and for numbers outside 0 to 9.
std::string_view unlockKeyOfLevel(int level);
// The star key of level number `level`; empty outside 0 to 9.
std::string_view starKeyOfLevel(int level);
// The purchase key of shop slot `slot` (1 to 4); empty for any other slot.
std::string_view shopSlotKey(int slot);

// All 27 keys, each once.
inline constexpr std::size_t keyCount = 27;
const std::array<std::string_view, keyCount>& allKeys();

} // namespace ll::ProgressKeys
