// The application icon IDI_MAIN as data: a solid red plus sign on a
// transparent square, in two sizes. The Windows build writes these images
// into its resources; the Linux host draws its icon from them.
#pragma once

struct IconImage {
    int size;                   // width and height in pixels
    int barFirst, barLast;      // columns of the vertical bar, rows of the horizontal one
    int reachFirst, reachLast;  // how far the bars reach: rows of the vertical, columns of the horizontal
};

// Colour of the plus sign.
constexpr unsigned char kIconRed = 255;
constexpr unsigned char kIconGreen = 0;
constexpr unsigned char kIconBlue = 0;

// The images of IDI_MAIN, largest first; *count receives their number.
const IconImage* MainIconImages(int* count);

// True where the image shows the plus sign; false where it is transparent.
// x and y count from 0 at the top left.
bool IsIconPixelSet(const IconImage& image, int x, int y);
