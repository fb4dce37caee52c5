/*
 * Looks up store keys by level or slot number, checking the range before indexing so that a bad
 * number gives an empty view.
 */
#include "game/progress/ProgressKeys.h"

namespace ll::ProgressKeys {

std::string_view unlockKeyOfLevel(int level) {
    if (level < 0 || level >= levelCount) return {};
    return unlockKeys[static_cast<std::size_t>(level)];
}

std::string_view starKeyOfLevel(int level) {
    if (level < 0 || level >= levelCount) return {};
    return starKeys[static_cast<std::size_t>(level)];
}

std::string_view shopSlotKey(int slot) {
    if (slot < 1 || slot > shopSlotCount) return {};
    // Slots count from 1 and the table from 0, so slot 4 reads index 3.
    return shopSlotKeys[static_cast<std::size_t>(slot - 1)];
}

const std::array<std::string_view, keyCount>& allKeys() {
    // Static storage keeps the returned reference valid. A new key needs keyCount raised too: too
    // many entries fail to compile, while too few leave empty views at the end.
    static constexpr std::array<std::string_view, keyCount> keys = {
        playerCash,
        levelTwo, levelThere, levelFour, levelFive, levelSix, levelSeven, levelEight, levelNine,
        levelTen,
        levelOneStars, levelTwoStars, levelThreeStars, levelFourStars, levelFiveStars,
        levelSixStars, levelSevenStars, levelEightStars, levelNineStars, levelTenStars,
        firstLocked, secondLocked, thirdLocked, forthLocked,
        SoundControll, PlayerCoins, playerName};
    return keys;
}

} // namespace ll::ProgressKeys
