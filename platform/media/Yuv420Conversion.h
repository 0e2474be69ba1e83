// Direct conversions between 8-bit 4:2:0 frames (yuv420p, yuvj420p) and BGRA pictures of the same size,
// for the formats nearly every decoded and encoded video uses. swscale's accurate path with interpolated
// chroma costs ~27 ms per 1080p frame on one core; these cost 2-6 ms and stay within half a level of the
// exact values (computed in single precision, rounded once).
//
// Chroma sits where H.264, HEVC and MPEG-2 put it: horizontally on the even luma columns, vertically
// midway between two luma rows (frames tagged with centred chroma, as JPEG-style streams are, are read
// centred horizontally too). Decoding interpolates it linearly to every pixel; encoding filters with
// [1 2 1]/4 across and [1 1]/2 down, the same siting, so a round trip does not shift colour edges.
#pragma once

#include "platform/media/VideoFrame.h"

struct AVFrame;

namespace media {

// `frame` into `into` (BGRA, opaque, the frame's size), with the matrix and range of `tags` as resolved by
// `resolvedColorTags`; written in place when `into` already is a Format_ARGB32_Premultiplied picture of the
// frame's size, else made anew. False, with `into` untouched, when the frame's format, chroma siting or
// matrix is not one these conversions handle; the caller then goes through swscale.
bool yuv420ToBgra(const AVFrame& frame, const ColorTags& tags, QImage& into);

// `image` (any 32-bit BGRA picture; alpha is ignored) into `frame`, a writable yuv420p frame of the same
// size; false when the sizes, format or matrix do not fit.
bool bgraToYuv420(const QImage& image, AVFrame& frame, const ColorTags& tags);

}  // namespace media
