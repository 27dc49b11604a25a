#pragma once
// What the grids share with their draw handlers: the state a cell is drawn in and cell coordinates.
#include "vcl/Sets.h"

enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed, gdRowSelected, gdHotTrack, gdPressed };
using TGridDrawState = TSet<TGridDrawStateFlag>;

// A cell of a grid: column X and row Y, counted from the grid's top-left cell (fixed ones included).
struct TGridCoord {
  int X = 0;
  int Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};
