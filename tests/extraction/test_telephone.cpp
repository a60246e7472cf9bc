#include "extraction/telephone.h"

#include <gtest/gtest.h>

#include <QString>

namespace onde {
namespace {

TEST(TelephoneEnPaires, enPairesOuALaFrancaiseLeResteTelQuel) {
    const struct {
        QString lu;
        QString imprime;
    } cas[] = {
        {"0639980101", "06 39 98 01 01"},
        {"06 39 98 01 01", "06 39 98 01 01"},
        {"06.39.98.01.01", "06 39 98 01 01"},
        {"06-39-98-01-01", "06 39 98 01 01"},
        {" 0639 98-01.01 ", "06 39 98 01 01"},
        {QStringLiteral("06\u00A039\u202F98 01 01"), "06 39 98 01 01"}, // spaces that do not break
        {"0100000000", "01 00 00 00 00"},
        // a French number in international form, the French way
        {"+33 6 39 98 01 01", "+33 6 39 98 01 01"},
        {"+33639980101", "+33 6 39 98 01 01"},
        {"+33 (0)6 39 98 01 01", "+33 6 39 98 01 01"},
        {"+33.6.39.98.01.01", "+33 6 39 98 01 01"},
        {"+33 1 42 00 00 00", "+33 1 42 00 00 00"},
        {"+330639980101", "+330639980101"},
        {"+33 6 39 98 01", "+33 6 39 98 01"},
        {"+33 (1)6 39 98 01 01", "+33 (1)6 39 98 01 01"},
        {"+44 20 7946 0958", "+44 20 7946 0958"},
        {"06 39 98 01 01+", "06 39 98 01 01+"},
        {"++33639980101", "++33639980101"},
        {"0033639980101", "0033639980101"},
        {"0639", "0639"},
        {"06 39 98 01 0", "06 39 98 01 0"},
        {"06399801011", "06399801011"},
        {"6639980101", "6639980101"},
        {"06/39/98/01/01", "06/39/98/01/01"},
        {"06 39 98 01 0A", "06 39 98 01 0A"},
        {QStringLiteral("０６３９９８０１０１"),
         QStringLiteral("０６３９９８０１０１")}, // not ASCII digits
        {"", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TelephoneEnPaires(c.lu), c.imprime) << c.lu.toStdString();
}

} // namespace
} // namespace onde
