#include "platform/local_time.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// 2017-07-14 02:40:00 UTC: the same date give or take a day in any zone.
TEST(LocalTime, GivesTheCalendarTimeInTheSystemsZone) {
  const std::optional<std::tm> t = LocalTime(1500000000);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->tm_year, 117);
  EXPECT_EQ(t->tm_mon, 6);
  EXPECT_GE(t->tm_mday, 13);
  EXPECT_LE(t->tm_mday, 14);
  EXPECT_EQ(t->tm_min % 15, 10);  // zones lie whole quarter hours apart
  EXPECT_EQ(t->tm_sec, 0);
}

}  // namespace
}  // namespace platform
