#include "foundation/ui/TypedNumber.h"

#include "CommaLocale.h"

#include <QLineEdit>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <optional>

namespace {

// The C library's locale set to C for the life of the object, as on an
// English desktop or in a shell without a language set.
class PlainLocale {
public:
    PlainLocale() : saved_(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "C"); }
    ~PlainLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

struct TypedCase {
    const char* typed;
    std::optional<double> plain, comma;
};

const TypedCase kTypedCases[] = {
    {"-4.5", -4.5, -4.5},
    {"-4,5", std::nullopt, -4.5},
    {" 2 ", 2.0, 2.0},
    {"1e3", 1000.0, 1000.0},
    {"1.5,5", std::nullopt, std::nullopt},
    {"abc", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
};

} // namespace

TEST(TypedNumber, TheCommaIsTheDecimalPointOnlyUnderALocaleThatWritesIt)
{
    {
        PlainLocale plain;
        EXPECT_FALSE(TypedNumber::CommaIsDecimalPoint());
        for (const auto& c : kTypedCases)
            EXPECT_EQ(TypedNumber::Scan(c.typed), c.plain) << '"' << c.typed << '"';
    }
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << CommaLocale::Missing;
    EXPECT_TRUE(TypedNumber::CommaIsDecimalPoint());
    for (const auto& c : kTypedCases)
        EXPECT_EQ(TypedNumber::Scan(c.typed), c.comma) << '"' << c.typed << '"';
}

TEST(TypedNumber, AFieldWithTheValidatorTakesWhatTheUserTypesOnTheWayToANumber)
{
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << CommaLocale::Missing;
    QLineEdit field;
    field.setValidator(TypedNumber::NewValidator(&field));
    struct Case {
        const char* keys;
        const char* shown;
        bool acceptable;
    };
    const Case cases[] = {
        {"-4,5", "-4,5", true}, {"-4.5", "-4.5", true}, {"1e", "1e", false}, {"1e-", "1e-", false},
        {"1e-3", "1e-3", true}, {"-", "-", false},      {"12x", "12", true}, {"2,5dB", "2,5", true},
    };
    for (const auto& c : cases) {
        field.clear();
        QTest::keyClicks(&field, c.keys);
        EXPECT_EQ(field.text().toStdString(), c.shown) << c.keys;
        EXPECT_EQ(field.hasAcceptableInput(), c.acceptable) << c.keys;
    }
}
