/*
 * Checks that a 550 by 1600 QImage keeps its height.
 */
#include <gtest/gtest.h>
#include <QImage>

TEST(QtAvailable, ImageOfTheSurfaceSize) {
    QImage image(550, 1600, QImage::Format_RGB32);
    EXPECT_EQ(image.height(), 1600);
}
