// The grid's form of DrawMiniHtml: the common engine with the grid's switches.
#include "htmltext/MiniHtmlGrid.h"

// Turns one grid drawing call into one run of the common engine. The switches are set on a fresh
// TMiniHtmlVariant, so one not named here keeps that struct's default. DrawMiniHtml packs its
// arguments into a parameter record, seeds the in/out fields, runs the engine with these switches
// and copies the results back.
TMiniHtmlVariant GridMiniHtmlVariant() {
  TMiniHtmlVariant v;
  v.OffsetTag = false;
  v.ControlTag = true;
  v.BodyExtras = false;
  v.ParagraphGradient = false;
  v.ImageWrap = false;
  v.UnescapeEveryHash = true;
  v.AlwaysNoPrefix = true;
  v.ExtentPadding = false;
  v.AnchorHref = true;
  v.ReducedBody = true;
  v.ImageUpperSrc = true;
  v.AnimatedImageErase = true;
  v.BulletInHidden = true;
  v.RestorePen = true;
  v.LeadingWhenDrawing = true;
  v.SingleAmpersand = true;
  v.NoWrapTruncation = true;
  return v;
}

// PlainTextWanted has no argument here and keeps its default of true, since this form hands
// PlainText back to the caller.
bool DrawMiniHtml(TCanvas* Canvas, std::string Html, TRect Bounds, TCustomImageList* Images, Integer PointX,
                  Integer PointY, Integer FocusIndex, Integer HoverIndex, Integer ShadowOffset, bool NoPaint,
                  bool MeasureOnly, bool Printing, bool InSelection, bool BlinkVisible, bool HoverOnly,
                  bool WrapWords, bool ControlDown, double Scale, TColor URLColor, TColor HoverColor,
                  TColor HoverFontColor, TColor ShadowColor, std::string& LinkUnderPoint, std::string& PlainText,
                  std::string& FocusedLink, std::string& LinkTitle, Integer& ExtentX, Integer& ExtentY,
                  Integer& LinkCount, Integer& PointedLink, TRect& PointedRect, TRect& ControlRect,
                  std::string& ControlID, std::string& ControlValue, std::string& ControlType,
                  THTMLPictureCache* Cache, TPictureContainer* PictureContainer, HWND OwnerWindow) {
  TMiniHtmlParams p;
  p.Canvas = Canvas;
  // Html is this function's own copy, so its buffer can be handed over; do not read Html below
  // this line.
  p.Html = std::move(Html);
  p.Bounds = Bounds;
  p.Images = Images;
  p.PointX = PointX;
  p.PointY = PointY;
  p.FocusIndex = FocusIndex;
  p.HoverIndex = HoverIndex;
  p.ShadowOffset = ShadowOffset;
  p.NoPaint = NoPaint;
  p.MeasureOnly = MeasureOnly;
  p.Printing = Printing;
  p.InSelection = InSelection;
  p.BlinkVisible = BlinkVisible;
  p.HoverOnly = HoverOnly;
  p.WrapWords = WrapWords;
  p.ControlDown = ControlDown;
  p.Scale = Scale;
  p.URLColor = URLColor;
  p.HoverColor = HoverColor;
  p.HoverFontColor = HoverFontColor;
  p.ShadowColor = ShadowColor;
  p.Cache = Cache;
  p.PictureContainer = PictureContainer;
  p.LineGap = 0;
  p.OwnerWindow = OwnerWindow;
  TMiniHtmlOutput o;
  // These three are in/out and must be seeded before the run: without it, a miss would hand back
  // an empty link instead of the caller's. The other results start from the record's defaults, so
  // PointedLink begins at -1 whatever the caller held.
  o.LinkUnderPoint = LinkUnderPoint;
  o.PointedRect = PointedRect;
  o.ControlID = ControlID;
  bool r = MiniHtmlRender(p, GridMiniHtmlVariant(), o);
  // The caller's variables change only from here on, after the engine has returned.
  LinkUnderPoint = o.LinkUnderPoint;
  PlainText = o.PlainText;
  FocusedLink = o.FocusedLink;
  LinkTitle = o.LinkTitle;
  ExtentX = o.ExtentX;
  ExtentY = o.ExtentY;
  LinkCount = o.LinkCount;
  PointedLink = o.PointedLink;
  PointedRect = o.PointedRect;
  ControlRect = o.ControlRect;
  ControlID = o.ControlID;
  ControlValue = o.ControlValue;
  ControlType = o.ControlType;
  return r;
}
