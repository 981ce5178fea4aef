/*
 * Pins the quoted-printable encoder to exact outputs for each rule and checks line lengths over a
 * long run of mixed bytes.
 */
#include "platform/mail/QuotedPrintable.h"

#include <gtest/gtest.h>

#include <string>

using platform::mail::QuotedPrintable;

TEST(QuotedPrintable, EncodesWhatMailCannotCarry) {
    // 100 a's break after 72 with "=" CR LF, leaving 28 on the next line.
    const std::string hundred(100, 'a');
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain <b>text</b>\r\n", "plain <b>text</b>\r\n"},
        {"lf only\nnext", "lf only\r\nnext"},
        {"a=b", "a=3Db"},
        {std::string("caf\xE9", 4), "caf=E9"},
        {std::string("x\x1Ay\x7F", 4), "x=1Ay\x7F"},
        {"lone\rcr", "lone=0Dcr"},
        {"tab\there", "tab\there"},
        {"blank \r\nnext", "blank =\r\n\r\nnext"},
        {"tab\t\nnext", "tab\t=\r\n\r\nnext"},
        {"trailing ", "trailing=20"},
        {".first\r\n.second\r\nmid.dle", ".first\r\n=2Esecond\r\nmid.dle"},
        {hundred + "\r\n", std::string(72, 'a') + "=\r\n" + std::string(28, 'a') + "\r\n"},
        {std::string(71, 'a') + "=b", std::string(71, 'a') + "=3D=\r\nb"},
    };
    // The cases also pin 0x7F passing through unchanged while 0x1A is encoded, and a dot that
    // opens the text staying plain.
    for (const auto& c : cases) EXPECT_EQ(QuotedPrintable(c.in), c.out) << c.in;
}

TEST(QuotedPrintable, LinesStayWithinTheLimit) {
    std::string in;
    // 37 is odd, so i * 37 % 256 takes every byte value once per 256 steps, mixing CR, LF, blanks
    // and "=" with the other bytes.
    for (int i = 0; i < 5000; ++i) in += char(i * 37 % 256);
    const std::string out = QuotedPrintable(in);
    size_t at = 0;
    for (size_t hit; (hit = out.find("\r\n", at)) != std::string::npos; at = hit + 2) EXPECT_LE(hit - at, 76u);
    // The input does not end in a line end, so the stretch after the final CR LF is checked on its
    // own.
    EXPECT_LE(out.size() - at, 76u);
}
