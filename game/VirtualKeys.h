// The keys the game acts on, by the Windows virtual-key codes that the
// canvas reports.
#pragma once

namespace vornexa {

constexpr int kKeyBackspace = 0x08;
constexpr int kKeyEnter = 0x0D;
constexpr int kKeySpace = 0x20;
constexpr int kKeyLeft = 0x25;
constexpr int kKeyUp = 0x26;
constexpr int kKeyRight = 0x27;
constexpr int kKeyDown = 0x28;
constexpr int kKeyH = 'H';
constexpr int kKeyM = 'M';
constexpr int kKeyN = 'N';
constexpr int kKeyQ = 'Q';
constexpr int kKeyZ = 'Z';
constexpr int kKeyF1 = 0x70;
constexpr int kKeySlash = 0xBF;  // with Shift: "?"
constexpr int kKeyF11 = 0x7A;

}  // namespace vornexa
