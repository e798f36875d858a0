#include "timestamp.h"

#include <gtest/gtest.h>

using tessaro::models::Timestamp;

TEST(Timestamp, ZeroTimeIsYearOne)
{
    EXPECT_EQ(Timestamp().toSqlText(), "0001-01-01 00:00:00+00:00");
    EXPECT_EQ(Timestamp().toRfc3339(), "0001-01-01T00:00:00Z");
    EXPECT_TRUE(Timestamp().isZero());
}
