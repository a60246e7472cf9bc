// The window's version text comes from the executable's own version resource: this
// test program carries one of its own (version_essai.rc), which the project's version
// is not.

#include "tconvertisseur.h"

#include <gtest/gtest.h>

namespace {

TEST(Version, LueDansLaRessourceDuProgramme) {
    ASSERT_STRNE(ONDE_VERSION, "9.8.7");
    EXPECT_EQ(TConvertisseur::GetVersion(), QStringLiteral("9.8.7"));
}

} // namespace
