// DrawMiniHtml: draws, measures and hit-tests mini-HTML text inside a rectangle of a canvas.
#pragma once

#include <string>

#include "htmltext/MiniHtmlMarkup.h"
#include "htmltext/MiniHtmlUtils.h"
#include "htmltext/PictureContainer.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/windows/Windows.h"

// Everything one call takes, for the forms of the engine that need more than the common list.
struct TMiniHtmlParams {
  TCanvas* Canvas = nullptr;
  std::string Html;
  TRect Bounds;
  TCustomImageList* Images = nullptr;
  Integer PointX = -1;
  Integer PointY = -1;
  Integer FocusIndex = -1;
  Integer HoverIndex = -1;
  Integer ShadowOffset = 1;
  bool NoPaint = false;
  bool MeasureOnly = false;
  bool Printing = false;
  bool InSelection = false;
  bool BlinkVisible = true;
  bool HoverOnly = true;
  bool WrapWords = true;
  double Scale = 1.0;
  TColor URLColor = clBlue;
  TColor HoverColor = clNone;
  TColor HoverFontColor = clNone;
  TColor ShadowColor = clGray;
  THTMLPictureCache* Cache = nullptr;
  TPictureContainer* PictureContainer = nullptr;
  Integer LineGap = 0;
  // False for callers that do not read PlainText: a long text then costs what shows.
  bool PlainTextWanted = true;
  // The grid's form.
  bool ControlDown = false;  // a push button under the point is drawn pressed
  HWND OwnerWindow = nullptr;
};

struct TMiniHtmlOutput {
  std::string LinkUnderPoint;  // in/out: kept as passed when no anchor is hit
  std::string PlainText;
  std::string FocusedLink;
  Integer ExtentX = 0;
  Integer ExtentY = 0;
  Integer LinkCount = 0;
  Integer PointedLink = -1;
  TRect PointedRect;  // in/out: kept as passed when no anchor is under the point
  // The grid's form.
  std::string LinkTitle;
  TRect ControlRect;
  std::string ControlID;  // in/out: with NoPaint, names a control to locate
  std::string ControlValue;
  std::string ControlType;
};

// The engine with a variant's switches; returns whether the point is over an anchor's text or
// picture (only when the second pass runs).
bool MiniHtmlRender(const TMiniHtmlParams& Params, const TMiniHtmlVariant& Variant, TMiniHtmlOutput& Out);

// The panels' and static text's form with its 32 parameters.
bool DrawMiniHtml(TCanvas* Canvas, std::string Html, TRect Bounds, TCustomImageList* Images, Integer PointX,
                  Integer PointY, Integer FocusIndex, Integer HoverIndex, Integer ShadowOffset, bool NoPaint,
                  bool MeasureOnly, bool Printing, bool InSelection, bool BlinkVisible, bool HoverOnly,
                  bool WrapWords, double Scale, TColor URLColor, TColor HoverColor, TColor HoverFontColor,
                  TColor ShadowColor, std::string& LinkUnderPoint, std::string& PlainText,
                  std::string& FocusedLink, Integer& ExtentX, Integer& ExtentY, Integer& LinkCount,
                  Integer& PointedLink, TRect& PointedRect, THTMLPictureCache* Cache,
                  TPictureContainer* PictureContainer, Integer LineGap);

// Drawing helpers of the engine.
void MiniHtmlGradientFill(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor BorderColor, Integer Steps,
                          const TRect& R, bool Horizontal);
void MiniHtmlStretchBitmap(TCanvas* Canvas, const TRect& R, TBitmap* Bitmap);
// Keeps the canvas font's rotation in Kept and rotates it by Angle degrees.
void MiniHtmlSelectRotatedFont(TCanvas* Canvas, Integer Angle, Integer& Kept, bool& HasKept);
void MiniHtmlRestoreFont(TCanvas* Canvas, Integer& Kept, bool& HasKept);
// A stand-in for the system's file icons: a number or a path; Size gets the icon's size.
void MiniHtmlShellIcon(TCanvas* Canvas, Integer X, Integer Y, const std::string& Name, bool Large, bool Draw,
                       bool Printing, double Scale, TSize& Size);
