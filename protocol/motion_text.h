#pragma once
// The motion text, as the game uploads it and the recording server serves it back.
//
// A sample is eight values, each pair separated by 'x': hips position x, y, z, hips rotation
// x, y, z, w, status code. The upload text is every value of every sample followed by 'x':
// one sample at (1.5, 2, -3), unturned, status 7, is "1.5x2x-3x0x0x0x1x7x".
//
// Floats are written in the general form: at most 7 significant digits, a minus sign for
// negative values, no trailing zeros, '.' as the separator, and the exponent form for
// magnitudes below 1E-04 or from 1E+07 ("1.23E-05", "1.234568E+07"); below 1E-30 they are 0,
// and so is -0. Nothing here depends on
// the process locale. Shared by the game and the server; no dependencies beyond the standard
// library.
#include <string>
#include <string_view>
#include <vector>

#include "protocol/motion_sample.h"

namespace ss::protocol {

constexpr char kValueSeparator = 'x';
constexpr int kValuesPerSample = 8;
constexpr int kHighestStatusCode = 11;

std::string FormatFloat(float value);
// The whole text as one finite float; false for anything else: "", " 1", "1.5abc", "nan",
// "inf", "1E+39" (beyond float), "+1", "0x1p3".
bool ParseFloat(std::string_view text, float& out);

// A sample's eight values separated by 'x', without a separator after the last.
std::string FormatSample(const MotionSample& sample);
// Appends one sample text, followed by 'x', to an upload text.
void AppendSample(std::string& uploadText, const std::string& sampleText);
// Every piece between separators, empty ones included ("1x2x" gives "1", "2", "").
std::vector<std::string_view> Split(std::string_view text, char separator);

// Reads an upload text strictly: whole samples of eight finite values, each followed by 'x',
// status codes whole numbers from 0 to 11. False with a one-line reason otherwise.
bool ParseUploadText(std::string_view text, std::vector<MotionSample>& out, std::string& error);

}  // namespace ss::protocol
