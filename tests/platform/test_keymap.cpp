// SDL scancodes to DirectInput key codes.
#include "platform/Input.h"
#include "platform/sdl/KeyMap.h"

#include <gtest/gtest.h>

#include <set>

using platform::sdl::DikFromScancode;

TEST(KeyMap, EveryNamedKeyOfAPcKeyboardIsProduced) {
    std::set<int> produced;
    // A result of 0 means that the scancode has no DirectInput code, so the condition drops it and
    // the set holds real codes only.
    for (int sc = 0; sc < platform::sdl::ScancodeLimit(); ++sc)
        if (int dik = DikFromScancode(sc)) produced.insert(dik);
    // The codes that have a key name on the key-binding screen.
    const int named[] = {
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E,
        0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D,
        0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C,
        0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
        0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x57, 0x58, 0x64, 0x65, 0x66, 0x7D, 0x8D,
        0x94, 0x95, 0x9C, 0x9D, 0xB3, 0xB5, 0xB7, 0xB8, 0xC5, 0xC7, 0xC8, 0xC9, 0xCB, 0xCD, 0xCF,
        0xD0, 0xD1, 0xD2, 0xD3, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    };
    // Looks from the wanted codes back to the keys: several scancodes may give one code, but a
    // code that none gives could never be bound or pressed.
    for (int dik : named) EXPECT_TRUE(produced.count(dik)) << "no key produces DIK " << dik;
    // Keys only found on NEC and AX keyboards have no scancode here.
    for (int dik : {DIK_CIRCUMFLEX, DIK_AT, DIK_COLON, DIK_UNDERLINE, DIK_AX, DIK_UNLABELED})
        EXPECT_FALSE(produced.count(dik));
}

TEST(KeyMap, KnownScancodes) {
    // SDL scancodes are the USB keyboard usages.
    struct {
        // Raw usage numbers keep the table independent of SDL's names. The letters run from 4 for
        // A to 29 for Z, while the digits start at 30 with 1 and put 0 last, at 39.
        int usage, dik;
    } cases[] = {
        {4, DIK_A},        {29, DIK_Z},         {30, DIK_1},       {39, DIK_0},
        {40, DIK_RETURN},  {41, DIK_ESCAPE},    {43, DIK_TAB},     {44, DIK_SPACE},
        {57, DIK_CAPITAL}, {58, DIK_F1},        {69, DIK_F12},     {79, DIK_RIGHT},
        {82, DIK_UP},      {88, DIK_NUMPADENTER}, {92, DIK_NUMPAD4}, {96, DIK_NUMPAD8},
        {224, DIK_LCONTROL}, {225, DIK_LSHIFT}, {226, DIK_LMENU},  {228, DIK_RCONTROL},
        {229, DIK_RSHIFT}, {230, DIK_RMENU},    {137, DIK_YEN},
    };
    for (auto c : cases) EXPECT_EQ(DikFromScancode(c.usage), c.dik) << "usage " << c.usage;
    // The ends of the range: 0 is no key, -1 lies below the table, and the limit itself is one
    // past the last scancode, as the loop in the test above treats it. They must give 0 and not
    // read outside the table.
    EXPECT_EQ(DikFromScancode(0), 0);
    EXPECT_EQ(DikFromScancode(-1), 0);
    EXPECT_EQ(DikFromScancode(platform::sdl::ScancodeLimit()), 0);
}
