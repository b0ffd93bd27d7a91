/*
 * Describes the icon as two crossing bars given by inclusive pixel ranges, and answers each pixel
 * query by testing the point against both, so no bitmap is stored.
 */
#include "ui/resources/IconData.h"

namespace {

const IconImage kMainIcon[] = {
    {32, 13, 18, 2, 29},
    {16, 6, 9, 1, 14},
};

bool InRange(int v, int first, int last)
{
    return v >= first && v <= last;
}

}  // namespace

const IconImage* MainIconImages(int* count)
{
    *count = static_cast<int>(sizeof kMainIcon / sizeof kMainIcon[0]);
    return kMainIcon;
}

bool IsIconPixelSet(const IconImage& image, int x, int y)
{
    // At size 32, (15, 2) is set because 15 lies in 13..18 and 2 in 2..29; (2, 2) lies in neither
    // bar.
    bool vertical = InRange(x, image.barFirst, image.barLast) && InRange(y, image.reachFirst, image.reachLast);
    bool horizontal = InRange(y, image.barFirst, image.barLast) && InRange(x, image.reachFirst, image.reachLast);
    return vertical || horizontal;
}
