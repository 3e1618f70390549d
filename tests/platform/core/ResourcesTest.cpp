/*
 * Checks that looking up an absent resource returns a null pointer.
 */
#include <gtest/gtest.h>

#include "platform/core/Resources.h"

TEST(Resources, UnknownNameOrTypeIsNotFound) {
  EXPECT_EQ(FindResource("NO SUCH RESOURCE", "PNG"), nullptr);
}
