#pragma once
#include <cstdint>

// Fixed data of the mouth and eye openings of the built-in face mesh: vertex numbers are
// positions in the face shape's vertex array, triangle positions are positions of a
// triangle's first index in its index list.
namespace face {

inline constexpr int kContourCount = 6;
inline constexpr int kMaxContourPoints = 7;

struct Contour {
    int count;
    int vertices[kMaxContourPoints];
};

// 1, 2: upper and lower edge of the right eye; 3, 4: the left eye; 5, 6: upper and lower lip.
inline constexpr Contour kContours[kContourCount] = {
    {5, {67, 65, 63, 61, 59}},          {5, {67, 85, 86, 113, 59}},         {5, {1, 2, 4, 6, 8}},
    {5, {1, 30, 29, 28, 8}},            {7, {100, 107, 109, 58, 56, 54, 44}}, {7, {100, 106, 105, 50, 51, 52, 44}},
};

struct ContourSegment {
    int32_t sideATriangle, sideAVertex, sideBTriangle, sideBVertex, apex;
};

inline constexpr ContourSegment kSegments[kContourCount][kMaxContourPoints - 1] = {
    {{249, 65, 246, 65, 66}, {243, 63, 240, 63, 64}, {237, 61, 234, 61, 62}, {231, 59, 255, 59, 60}},
    {{345, 85, 351, 85, 84}, {348, -1, 348, 86, 85}, {531, 113, 519, 113, 87}, {513, 59, 516, 59, 91}},
    {{0, 1, 24, 1, 0}, {6, 2, 3, 2, 3}, {12, 4, 9, 4, 5}, {18, 6, 15, 6, 7}},
    {{510, 30, 522, 30, 35}, {117, -1, 117, 29, 30}, {528, 28, 120, 28, 31}, {114, 8, 111, 8, 27}},
    {{435, -1, 435, 107, 100}, {438, 107, 441, 107, 110}, {444, 109, 447, 109, 57}, {213, 56, 216, 56, 57},
     {207, 54, 210, 54, 55}, {204, -1, 204, 54, 44}},
    {{432, -1, 432, 106, 100}, {426, 106, 429, 106, 103}, {420, 105, 423, 105, 49}, {189, 51, 192, 51, 49},
     {195, 52, 198, 52, 47}, {201, -1, 201, 52, 44}},
};

// The mouth outline: upper lip from corner to corner, then the lower lip back.
inline constexpr int kMouthOutline[12] = {100, 107, 109, 58, 56, 54, 44, 52, 51, 50, 105, 106};
inline constexpr int kMouthOutlineTriangles[10][3] = {{1, 0, 11}, {1, 11, 10}, {1, 10, 2}, {2, 10, 9}, {2, 9, 3},
                                                      {3, 9, 8},  {3, 8, 4},   {4, 8, 5},  {5, 8, 7},  {5, 7, 6}};
// Texture coordinates of the outline vertices, in 1/256 units.
inline constexpr int kMouthOutlineUV[12][2] = {{0, 122},   {27, 80},   {73, 70},   {126, 67},
                                               {181, 66},  {220, 84},  {256, 103}, {219, 128},
                                               {182, 156}, {128, 163}, {85, 161},  {44, 153}};
// Where the outline vertices sit in the refined inner-mouth shape.
inline constexpr int kOutlineRefinedPosition[12] = {0, 4, 8, 12, 16, 20, 23, 19, 15, 11, 7, 3};
// The inserted positions of the refined inner-mouth shape and the two positions they average.
inline constexpr int kInsertedUVMean[12][3] = {{1, 0, 3},    {2, 0, 4},    {5, 3, 7},    {6, 4, 8},
                                               {9, 7, 11},   {10, 8, 12},  {13, 11, 15}, {14, 12, 16},
                                               {17, 15, 19}, {18, 16, 20}, {21, 19, 23}, {22, 20, 23}};
// Positions of the contour vertices in the refined inner-mouth shape (its plain list).
inline constexpr int kPlainMouthPositions[12] = {0, 3, 4, 7, 8, 11, 12, 15, 16, 19, 20, 23};

// The columns of each inner-mouth shape from one corner to the other: the positions of the
// upper and the lower lip's vertex in the shape; a corner names its one vertex twice.
inline constexpr int kRefinedMouthColumnCount = 13, kPlainMouthColumnCount = 7;
inline constexpr int kRefinedMouthColumns[kRefinedMouthColumnCount][2] = {
    {0, 0}, {2, 1}, {4, 3}, {6, 5}, {8, 7}, {10, 9}, {12, 11}, {14, 13}, {16, 15}, {18, 17}, {20, 19}, {22, 21}, {23, 23}};
inline constexpr int kPlainMouthColumns[kPlainMouthColumnCount][2] = {{0, 0}, {1, 11}, {2, 10}, {3, 9},
                                                                     {4, 8}, {5, 7},  {6, 6}};

// Eyelids: each upper lid vertex and its partner on the lower lid.
inline constexpr int kLidPairs[6][2] = {{6, 28}, {4, 29}, {2, 30}, {65, 85}, {63, 86}, {61, 113}};

inline constexpr int kTriangleOrder[8][3] = {{6, 8, 7},    {5, 6, 7},    {5, 7, 13},   {12, 5, 13},
                                             {66, 67, 65}, {64, 66, 65}, {66, 64, 72}, {72, 64, 71}};

// The contour vertices around each eye (for the eye boxes and the face roll).
inline constexpr int kLeftEyeRing[8] = {1, 2, 4, 6, 8, 28, 29, 30};
inline constexpr int kRightEyeRing[8] = {59, 61, 63, 65, 67, 85, 86, 113};

}  // namespace face
