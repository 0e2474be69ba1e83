/*
 * Checks when an Error counts as null and how its domain, code and message are written out.
 */
#include "platform/core/Error.h"

#include <gtest/gtest.h>

TEST(Error, DefaultIsNullAndAnyFieldMakesItAnError) {
    EXPECT_TRUE(core::Error().isNull());
    EXPECT_FALSE(core::Error("cancelDomain", 1001, "").isNull());
    EXPECT_EQ(core::Error("cancelDomain", 1001, "cancelled").toString(), "cancelDomain (1001): cancelled");
}
