// The binary cell stream: a block of cells with their texts, properties and graphics, as the
// clipboard's "TAdvStringGrid Cells" format carries it between grids.
//
// Layout: the signature "QGCS", a version byte, then records. A record is a tag byte, the
// length of its fields (32 bits, little endian) and the fields. Numbers are little endian, a
// text is its length (32 bits) and its bytes. The first record describes the range (size,
// left and top, widths, heights (of a full grid from column and row 0 on), full-grid flag, the
// writing grid's id); one cell record per cell with a text or properties follows, in row order,
// each followed by its properties, its graphic and the graphic's object when it has them; a
// closing record counts the cells, so a stream cut at a record's end is not taken for a smaller
// block.
//
// A stream is read whole and checked before the grid changes: every length against the bytes
// left, every enumeration and number against its range, the cells inside the range in order,
// pictures through the bounded decoders.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "grid/AdvGrid.h"
#include "grid/AdvObj.h"

namespace {

constexpr char kSignature[4] = {'Q', 'G', 'C', 'S'};
constexpr Byte kVersion = 1;
enum : Byte {
  tagRange = 'P',
  tagCell = 'C',
  tagProps = 'R',
  tagGraphic = 'G',
  tagBitmap = 'B',
  tagIcon = 'I',
  tagPicture = 'F',
  tagFilePicture = 'N',
  tagStrings = 'S',
  tagEnd = 'E'
};
// A file picture named in a stream is read only up to this size.
constexpr std::uintmax_t kMaxFilePictureSize = std::uintmax_t(32) << 20;
constexpr Integer kMaxExtent = 1000000;  // column width or row height
constexpr size_t kMaxFontName = 1024;

// ---------------------------------------------------------------------------------------------
// Writing

class TWriter {
 public:
  void U8(Byte V) { B_ += static_cast<char>(V); }
  void Bool(bool V) { U8(V ? 1 : 0); }
  void U32(uint32_t V) {
    for (int i = 0; i < 4; ++i) B_ += static_cast<char>((V >> (8 * i)) & 0xFF);
  }
  void I32(Integer V) { U32(static_cast<uint32_t>(V)); }
  void F64(double V) {
    uint64_t Bits;
    std::memcpy(&Bits, &V, 8);
    U32(static_cast<uint32_t>(Bits));
    U32(static_cast<uint32_t>(Bits >> 32));
  }
  void Str(const std::string& S) {
    U32(static_cast<uint32_t>(S.size()));
    B_ += S;
  }
  void Record(Byte Tag, const TWriter& Fields) {
    U8(Tag);
    Str(Fields.B_);
  }
  void Raw(const char* P, size_t N) { B_.append(P, N); }
  const std::string& Bytes() const { return B_; }

 private:
  std::string B_;
};

std::string JoinNumbers(const std::vector<Integer>& V) {
  std::string S;
  for (size_t i = 0; i < V.size(); ++i) {
    if (i) S += ',';
    S += std::to_string(V[i]);
  }
  return S;
}

// Cell types that belong to the grid's own structure (nodes, summaries, row check boxes): a
// paste must not make them outside the operations that keep their bookkeeping.
bool IsStructuralType(TCellType T) {
  return T == ctNode || T == ctSummary || T == ctRowCheckBox || T == ctVirtCheckBox;
}

// Whether a cell's graphic travels: its object only when the graphic owns it.
bool GraphicTravels(const TCellGraphic* G) {
  if (!G || G->CellType == ctEmpty || IsStructuralType(G->CellType)) return false;
  switch (G->CellType) {
    case ctBitmap:
    case ctBitButton:
      return G->CellCreated && dynamic_cast<TBitmap*>(G->CellObjectRef);
    case ctIcon:
      return G->CellCreated && dynamic_cast<TIcon*>(G->CellIcon);
    case ctRadio:
      return G->CellCreated && dynamic_cast<TStrings*>(G->CellObjectRef);
    case ctPicture:
      return G->CellCreated && dynamic_cast<TPicture*>(G->CellObjectRef);
    case ctFilePicture:
      return G->CellCreated && dynamic_cast<TFilePicture*>(G->CellObjectRef);
    case ctImages:
      // An image number list always belongs to its graphic.
      return dynamic_cast<TIntList*>(G->CellObjectRef) != nullptr;
    default:
      return true;
  }
}

// A merged area as the block written holds it: its part inside the block, with that part's
// top left cell as its base (a part of one cell is no area).
struct TClippedMerge {
  bool IsBase;
  Integer SpanX, SpanY;
};

void WriteProps(TWriter& W, TCellProperties* P, bool HasGraphic, const TClippedMerge& M) {
  W.U8(static_cast<Byte>(P->GetAlignment()));
  W.U8(static_cast<Byte>(P->GetVAlignment()));
  W.Bool(P->GetWordWrap());
  W.I32(P->GetBrushColor());
  W.U8(static_cast<Byte>(P->BrushStyle));
  W.I32(P->FontSize);
  W.I32(P->FontColor);
  W.U8(static_cast<Byte>(P->FontStyle.Bits()));
  W.Str(P->FontName);
  W.Bool(M.IsBase);
  W.I32(M.SpanX);
  W.I32(M.SpanY);
  W.I32(P->BorderWidth);
  W.I32(P->BorderColor);
  W.I32(P->NodeLevel);
  W.U8(static_cast<Byte>(P->Editor));
  W.Bool(P->ReadOnly);
  W.Bool(HasGraphic);
}

void WriteGraphic(TWriter& W, const TCellGraphic* G) {
  W.U8(static_cast<Byte>(G->CellType));
  W.U8(static_cast<Byte>(G->CellHAlign));
  W.U8(static_cast<Byte>(G->CellVAlign));
  W.I32(G->CellIndex);
  W.Bool(G->CellTransparent);
  W.Bool(G->CellBoolean);
  W.I32(G->CellAngle);
  W.F64(G->CellValue);
  W.I32(G->CellErrFrom);
  W.I32(G->CellErrLen);
  W.Str(G->CellText);
  W.I32(G->CellColor);
  W.I32(G->CellColorTo);
}

void WriteStrings(TWriter& W, const std::vector<std::string>& L) {
  W.U32(static_cast<uint32_t>(L.size()));
  for (const std::string& S : L) W.Str(S);
}

// ---------------------------------------------------------------------------------------------
// Reading

class TReader {
 public:
  TReader(const char* P, size_t N) : P_(P), N_(N) {}
  [[noreturn]] static void Fail(const std::string& Why) { throw EReadError("Invalid cell stream: " + Why); }
  size_t Left() const { return N_ - Pos_; }
  bool AtEnd() const { return Pos_ == N_; }
  char Peek() const { return P_[Pos_]; }
  Byte U8() {
    Need(1);
    return static_cast<Byte>(P_[Pos_++]);
  }
  bool Bool() {
    const Byte V = U8();
    if (V > 1) Fail("a flag is neither 0 nor 1");
    return V == 1;
  }
  uint32_t U32() {
    Need(4);
    uint32_t V = 0;
    for (int i = 0; i < 4; ++i) V |= static_cast<uint32_t>(static_cast<Byte>(P_[Pos_ + i])) << (8 * i);
    Pos_ += 4;
    return V;
  }
  Integer I32() { return static_cast<Integer>(U32()); }
  Integer I32In(Integer Lo, Integer Hi, const char* What) {
    const Integer V = I32();
    if (V < Lo || V > Hi) Fail(std::string(What) + " out of range");
    return V;
  }
  Byte EnumIn(Byte Hi, const char* What) {
    const Byte V = U8();
    if (V > Hi) Fail(std::string("unknown ") + What);
    return V;
  }
  double F64() {
    const uint64_t Lo = U32(), Hi = U32();
    const uint64_t Bits = Lo | (Hi << 32);
    double V;
    std::memcpy(&V, &Bits, 8);
    if (!std::isfinite(V)) Fail("a number is not finite");
    return V;
  }
  std::string Str(size_t Max = std::numeric_limits<size_t>::max()) {
    const uint32_t Len = U32();
    if (Len > Left()) Fail("a text runs past the end of its record");
    if (Len > Max) Fail("a text is too long");
    std::string S(P_ + Pos_, Len);
    Pos_ += Len;
    return S;
  }
  // The fields of the next record, which must carry Tag.
  TReader Record(Byte Tag) {
    if (AtEnd()) Fail("a record is missing");
    const Byte T = U8();
    if (T != Tag) Fail("unexpected record");
    const uint32_t Len = U32();
    if (Len > Left()) Fail("a record runs past the end of the stream");
    TReader R(P_ + Pos_, Len);
    Pos_ += Len;
    return R;
  }
  void Done() const {
    if (!AtEnd()) Fail("a record holds more than its fields");
  }

 private:
  void Need(size_t Count) const {
    if (Count > Left()) Fail("a record ends inside a field");
  }
  const char* P_;
  size_t N_;
  size_t Pos_ = 0;
};

TColor ReadColor(TReader& R) {
  const TColor C = R.I32();
  const uint32_t U = static_cast<uint32_t>(C);
  if (U <= 0xFFFFFF || C == clNone || C == clDefault || IsSystemColor(C)) return C;
  TReader::Fail("a colour is no colour");
}

std::vector<Integer> ParseNumbers(const std::string& S, uint32_t Count, const char* What) {
  std::vector<Integer> V;
  size_t I = 0;
  for (;;) {
    size_t E = S.find(',', I);
    if (E == std::string::npos) E = S.size();
    const std::string Part = S.substr(I, E - I);
    const size_t First = !Part.empty() && Part[0] == '-' ? 1 : 0;
    Integer N = 0;
    if (Part.size() <= First || Part.size() > 8 ||
        !std::all_of(Part.begin() + static_cast<std::ptrdiff_t>(First), Part.end(),
                     [](char C) { return C >= '0' && C <= '9'; }) ||
        !TryStrToInt(Part, N) || N < -1 || N > kMaxExtent)
      TReader::Fail(std::string(What) + " hold a value that is no size");
    V.push_back(N);
    if (V.size() > Count) break;
    if (E == S.size()) break;
    I = E + 1;
  }
  if (V.size() != Count) TReader::Fail(std::string(What) + " do not match the range");
  return V;
}

struct TGridCellPropIO {
  TAlignment Alignment = taLeftJustify;
  TVAlignment VAlignment = vtaTop;
  bool WordWrap = true;
  TColor BrushColor = clNone;
  TBrushStyle BrushStyle = bsSolid;
  Integer FontSize = 0;
  TColor FontColor = clNone;
  Byte FontStyle = 0;
  std::string FontName;
  bool IsBaseCell = true;
  Integer SpanX = -1, SpanY = -1;
  Integer BorderWidth = 0;
  TColor BorderColor = clBlack;
  Integer NodeLevel = 0;
  TEditorType Editor = edNormal;
  bool ReadOnly = false;
};

struct TGridGraphicIO {
  std::unique_ptr<TCellGraphic> Fields = std::make_unique<TCellGraphic>();
  std::unique_ptr<TBitmap> Bitmap;
  std::unique_ptr<TIcon> Icon;
  std::unique_ptr<TPicture> Picture;
  std::unique_ptr<TFilePicture> FilePicture;
  std::vector<std::string> Items;
  std::vector<Integer> Indexes;
  // A file picture whose file is not there (or not a picture) is left out of the cell.
  bool Dropped = false;
};

struct TGridCellIO {
  uint32_t Col = 0, Row = 0;
  std::string Text;
  bool HasProp = false, HasGraphic = false;
  TGridCellPropIO Props;
  TGridGraphicIO Graphic;
};

struct TGridPropIO {
  uint32_t ColCount = 0, RowCount = 0;
  Integer Left = 0, Top = 0;
  std::vector<Integer> Widths, Heights;
  bool FullGrid = false;
  uint32_t ID = 0;
};

// A whole stream as read: the range and its cells.
struct TCellStreamData : TGridPropIO {
  std::vector<TGridCellIO> Cells;
};

TGridCellPropIO ReadProps(TReader R, const TGridPropIO& S, const TGridCellIO& C, bool& HasGraphic) {
  TGridCellPropIO P;
  P.Alignment = static_cast<TAlignment>(R.EnumIn(taCenter, "alignment"));
  P.VAlignment = static_cast<TVAlignment>(R.EnumIn(vtaBottom, "vertical alignment"));
  P.WordWrap = R.Bool();
  P.BrushColor = ReadColor(R);
  P.BrushStyle = static_cast<TBrushStyle>(R.EnumIn(bsDiagCross, "brush style"));
  P.FontSize = R.I32In(-1000, 1000, "font size");
  P.FontColor = ReadColor(R);
  P.FontStyle = R.U8();
  if (P.FontStyle > 0x0F) TReader::Fail("unknown font style");
  P.FontName = R.Str(kMaxFontName);
  if (P.FontName.find('\0') != std::string::npos) TReader::Fail("a font name holds a zero byte");
  P.IsBaseCell = R.Bool();
  P.SpanX = R.I32In(-1, static_cast<Integer>(S.ColCount) - 1, "merge span");
  P.SpanY = R.I32In(-1, static_cast<Integer>(S.RowCount) - 1, "merge span");
  // A merged area stays inside the block: its base and its far corner are cells of the range.
  if (P.SpanX >= 0 && P.SpanY >= 0) {
    const Int64 CX = static_cast<Int64>(C.Col) - S.Left, CY = static_cast<Int64>(C.Row) - S.Top;
    if (P.IsBaseCell ? (CX + P.SpanX >= S.ColCount || CY + P.SpanY >= S.RowCount) : (CX < P.SpanX || CY < P.SpanY))
      TReader::Fail("a merged area reaches outside the range");
  } else if (P.SpanX != P.SpanY && (P.SpanX == -1 || P.SpanY == -1)) {
    TReader::Fail("a merge span is half set");
  }
  P.BorderWidth = R.I32In(0, 100, "border width");
  P.BorderColor = ReadColor(R);
  P.NodeLevel = R.I32In(0, 1000, "node level");
  P.Editor = static_cast<TEditorType>(R.EnumIn(edUniMemo, "editor"));
  P.ReadOnly = R.Bool();
  HasGraphic = R.Bool();
  R.Done();
  return P;
}

std::vector<std::string> ReadStrings(TReader& R) {
  const uint32_t N = R.U32();
  // Every entry takes at least its length.
  if (N > R.Left() / 4) TReader::Fail("a list counts more entries than it holds");
  std::vector<std::string> L;
  L.reserve(N);
  for (uint32_t i = 0; i < N; ++i) L.push_back(R.Str());
  R.Done();
  return L;
}

// A record holding one encoded graphic: decoded, then the record checked for left-over bytes.
template <typename T>
std::unique_ptr<T> DecodeRecord(TReader& R, const char* What) {
  const std::string Bytes = R.Str();
  auto G = std::make_unique<T>();
  if (!Bytes.empty()) {
    try {
      G->LoadFromMemory(Bytes.data(), Bytes.size());
    } catch (const Exception&) {
      TReader::Fail(std::string("a ") + What + " cannot be decoded");
    }
  }
  R.Done();
  return G;
}

// A named picture file is read only when it is a regular file under the size cap.
std::unique_ptr<TFilePicture> LoadFilePicture(const std::string& Name) {
  if (Name.empty() || Name.find('\0') != std::string::npos) return nullptr;
  std::error_code EC;
  const std::filesystem::path Path(Name);
  if (!std::filesystem::is_regular_file(Path, EC) || EC) return nullptr;
  const std::uintmax_t Size = std::filesystem::file_size(Path, EC);
  if (EC || Size > kMaxFilePictureSize) return nullptr;
  auto P = std::make_unique<TFilePicture>();
  try {
    P->SetFilename(Name);
  } catch (const Exception&) {
    return nullptr;
  }
  return P;
}

// How each kind of graphic object travels: the record that carries it, its fields as written,
// the same fields read back and checked, and the object handed to the pasted graphic (which
// owns it, but for an image number list).
struct TObjectRecordKind {
  Byte Tag;
  void (*Write)(TWriter& O, const TCellGraphic* G);
  void (*Read)(TReader& R, TGridGraphicIO& G);
  void (*Give)(TCellGraphic* NG, TGridGraphicIO& G, Integer ACol, Integer ARow);
};

void GiveOwned(TCellGraphic* NG, TObject*& Slot, TObject* Object) {
  Slot = Object;
  NG->CellCreated = true;
}

const TObjectRecordKind kBitmapRecord{
    tagBitmap, [](TWriter& O, const TCellGraphic* G) { O.Str(static_cast<TBitmap*>(G->CellObjectRef)->SaveToBytes()); },
    [](TReader& R, TGridGraphicIO& G) { G.Bitmap = DecodeRecord<TBitmap>(R, "bitmap"); },
    [](TCellGraphic* NG, TGridGraphicIO& G, Integer, Integer) { GiveOwned(NG, NG->CellObjectRef, G.Bitmap.release()); }};

const TObjectRecordKind kIconRecord{
    tagIcon,
    [](TWriter& O, const TCellGraphic* G) {
      auto* I = static_cast<TIcon*>(G->CellIcon);
      O.Str(I->GetEmpty() ? std::string() : I->SaveToBytes());
    },
    [](TReader& R, TGridGraphicIO& G) { G.Icon = DecodeRecord<TIcon>(R, "icon"); },
    [](TCellGraphic* NG, TGridGraphicIO& G, Integer, Integer) { GiveOwned(NG, NG->CellIcon, G.Icon.release()); }};

const TObjectRecordKind kPictureRecord{
    tagPicture,
    [](TWriter& O, const TCellGraphic* G) {
      TGraphic* Pic = static_cast<TPicture*>(G->CellObjectRef)->GetGraphic();
      O.Str(Pic && !Pic->GetEmpty() ? Pic->SaveToBytes() : std::string());
    },
    [](TReader& R, TGridGraphicIO& G) {
      const std::string Bytes = R.Str();
      R.Done();
      G.Picture = std::make_unique<TPicture>();
      if (Bytes.empty()) return;
      std::unique_ptr<TGraphic> Decoded;
      try {
        Decoded = DecodeGraphic(Bytes.data(), Bytes.size());
      } catch (const Exception&) {
      }
      if (!Decoded) TReader::Fail("a picture cannot be decoded");
      G.Picture->SetGraphic(Decoded.get());
    },
    [](TCellGraphic* NG, TGridGraphicIO& G, Integer, Integer) { GiveOwned(NG, NG->CellObjectRef, G.Picture.release()); }};

const TObjectRecordKind kFilePictureRecord{
    tagFilePicture,
    [](TWriter& O, const TCellGraphic* G) {
      auto* FP = static_cast<TFilePicture*>(G->CellObjectRef);
      O.Str(FP->GetFilename());
      O.I32(std::max(0, FP->GetWidth()));
      O.I32(std::max(0, FP->GetHeight()));
    },
    [](TReader& R, TGridGraphicIO& G) {
      const std::string Name = R.Str();
      R.I32In(0, std::numeric_limits<Integer>::max(), "picture size");
      R.I32In(0, std::numeric_limits<Integer>::max(), "picture size");
      R.Done();
      G.FilePicture = LoadFilePicture(Name);
      G.Dropped = !G.FilePicture;
    },
    [](TCellGraphic* NG, TGridGraphicIO& G, Integer, Integer) {
      GiveOwned(NG, NG->CellObjectRef, G.FilePicture.release());
    }};

const TObjectRecordKind kRadioRecord{
    tagStrings,
    [](TWriter& O, const TCellGraphic* G) {
      auto* Items = static_cast<TStrings*>(G->CellObjectRef);
      std::vector<std::string> L;
      for (Integer i = 0; i < Items->GetCount(); ++i) L.push_back(Items->Get(i));
      WriteStrings(O, L);
    },
    [](TReader& R, TGridGraphicIO& G) { G.Items = ReadStrings(R); },
    [](TCellGraphic* NG, TGridGraphicIO& G, Integer, Integer) {
      auto* L = new TStringList();
      for (const std::string& Item : G.Items) L->Add(Item);
      GiveOwned(NG, NG->CellObjectRef, L);
    }};

const TObjectRecordKind kImagesRecord{
    tagStrings,
    [](TWriter& O, const TCellGraphic* G) {
      auto* List = static_cast<TIntList*>(G->CellObjectRef);
      std::vector<std::string> L;
      for (Integer i = 0; i < List->GetCount(); ++i) L.push_back(std::to_string(List->GetItem(i)));
      WriteStrings(O, L);
    },
    [](TReader& R, TGridGraphicIO& G) {
      for (const std::string& S : ReadStrings(R)) {
        Integer N = 0;
        if (S.empty() || S.size() > 11 || !TryStrToInt(S, N)) TReader::Fail("an image index is no number");
        G.Indexes.push_back(N);
      }
    },
    // The list belongs to the graphic whether or not it is marked created.
    [](TCellGraphic* NG, TGridGraphicIO& G, Integer ACol, Integer ARow) {
      auto* L = new TIntList(ACol, ARow);
      for (Integer I : G.Indexes) L->Add(I);
      NG->CellObjectRef = L;
    }};

// The record kind of a graphic's object; none for graphics without one.
const TObjectRecordKind* ObjectRecordKind(TCellType T) {
  switch (T) {
    case ctBitmap:
    case ctBitButton: return &kBitmapRecord;
    case ctIcon: return &kIconRecord;
    case ctPicture: return &kPictureRecord;
    case ctFilePicture: return &kFilePictureRecord;
    case ctRadio: return &kRadioRecord;
    case ctImages: return &kImagesRecord;
    default: return nullptr;
  }
}

void ReadGraphic(TReader& Outer, TGridGraphicIO& G) {
  TReader R = Outer.Record(tagGraphic);
  TCellGraphic* F = G.Fields.get();
  F->CellType = static_cast<TCellType>(R.EnumIn(ctXPProgress, "cell type"));
  if (F->CellType == ctEmpty || IsStructuralType(F->CellType)) TReader::Fail("a graphic of a kind that does not travel");
  F->CellHAlign = static_cast<TCellHAlign>(R.EnumIn(haFull, "graphic alignment"));
  F->CellVAlign = static_cast<TCellVAlign>(R.EnumIn(vaFull, "graphic alignment"));
  F->CellIndex = R.I32();
  F->CellTransparent = R.Bool();
  F->CellBoolean = R.Bool();
  F->CellAngle = R.I32();
  F->CellValue = R.F64();
  F->CellErrFrom = R.I32In(0, 1 << 24, "error position");
  F->CellErrLen = R.I32In(0, 1 << 24, "error length");
  F->CellText = R.Str();
  F->CellColor = ReadColor(R);
  F->CellColorTo = ReadColor(R);
  R.Done();
  if (const TObjectRecordKind* K = ObjectRecordKind(F->CellType)) {
    TReader B = Outer.Record(K->Tag);
    K->Read(B, G);
  }
}

TCellStreamData ParseCellStream(const std::string& Bytes) {
  if (static_cast<Int64>(Bytes.size()) > TAdvStringGrid::MaxCellStreamSize) TReader::Fail("too large");
  if (Bytes.size() < 5 || std::memcmp(Bytes.data(), kSignature, 4) != 0) TReader::Fail("no cell stream");
  if (static_cast<Byte>(Bytes[4]) != kVersion) TReader::Fail("unknown version");
  TReader In(Bytes.data() + 5, Bytes.size() - 5);
  TCellStreamData S;
  {
    TReader R = In.Record(tagRange);
    S.ColCount = R.U32();
    S.RowCount = R.U32();
    S.Left = R.I32In(0, std::numeric_limits<Integer>::max(), "range left");
    S.Top = R.I32In(0, std::numeric_limits<Integer>::max(), "range top");
    if (S.ColCount == 0 || S.RowCount == 0) TReader::Fail("an empty range");
    if (static_cast<Int64>(S.Left) + S.ColCount - 1 > std::numeric_limits<Integer>::max() ||
        static_cast<Int64>(S.Top) + S.RowCount - 1 > std::numeric_limits<Integer>::max())
      TReader::Fail("the range reaches past the last cell index");
    const std::string WidthText = R.Str(), HeightText = R.Str();
    S.FullGrid = R.Bool();
    S.ID = R.U32();
    R.Done();
    // A full grid is sized from column and row 0, the fixed cells its range left out included:
    // it carries a width and a height for each, so its origin asks for no more than it sends.
    const uint32_t Cols = S.ColCount + (S.FullGrid ? static_cast<uint32_t>(S.Left) : 0);
    const uint32_t Rows = S.RowCount + (S.FullGrid ? static_cast<uint32_t>(S.Top) : 0);
    auto Entries = [](const std::string& T) { return static_cast<size_t>(std::count(T.begin(), T.end(), ',')) + 1; };
    if (S.FullGrid && (Entries(WidthText) < Cols || Entries(HeightText) < Rows))
      TReader::Fail("the full grid is larger than the widths and heights it carries");
    // Widths and heights take at least two bytes each: their counts are bounded by the record.
    S.Widths = ParseNumbers(WidthText, Cols, "column widths");
    S.Heights = ParseNumbers(HeightText, Rows, "row heights");
  }
  Int64 LastKey = -1;
  for (;;) {
    if (In.AtEnd()) TReader::Fail("the closing record is missing");
    if (static_cast<Byte>(In.Peek()) == tagEnd) {
      TReader R = In.Record(tagEnd);
      if (R.U32() != S.Cells.size()) TReader::Fail("the cell count does not match");
      R.Done();
      In.Done();
      break;
    }
    TGridCellIO C;
    {
      TReader R = In.Record(tagCell);
      C.Col = R.U32();
      C.Row = R.U32();
      C.Text = R.Str();
      C.HasProp = R.Bool();
      R.Done();
    }
    if (C.Col < static_cast<uint32_t>(S.Left) || C.Col - static_cast<uint32_t>(S.Left) >= S.ColCount ||
        C.Row < static_cast<uint32_t>(S.Top) || C.Row - static_cast<uint32_t>(S.Top) >= S.RowCount)
      TReader::Fail("a cell lies outside the range");
    const Int64 Key = static_cast<Int64>(C.Row - S.Top) * S.ColCount + (C.Col - S.Left);
    if (Key <= LastKey) TReader::Fail("cells are out of order");
    LastKey = Key;
    if (C.HasProp) {
      C.Props = ReadProps(In.Record(tagProps), S, C, C.HasGraphic);
      if (C.HasGraphic) ReadGraphic(In, C.Graphic);
    }
    S.Cells.push_back(std::move(C));
  }
  return S;
}

// Clamps a dimension the stream asks for: a paste grows only where allowed, and never past the
// limits (a grid already larger keeps its size).
Integer AllowedCount(Int64 Wanted, Integer Current, bool MayGrow, Integer Cap) {
  if (Wanted <= Current) return Current;
  if (!MayGrow) return Current;
  return static_cast<Integer>(std::min<Int64>(Wanted, std::max(Cap, Current)));
}

struct TUpdateBlock {
  TAdvStringGrid* G;
  explicit TUpdateBlock(TAdvStringGrid* AG) : G(AG) { G->BeginUpdate(); }
  ~TUpdateBlock() { G->EndUpdate(); }
};

constexpr Integer kMaxInt = std::numeric_limits<Integer>::max();

}  // namespace

// ---------------------------------------------------------------------------------------------
// The grid's side

Cardinal TAdvStringGrid::GetStreamID() {
  while (StreamID_ == 0) {
    std::random_device Rd;
    StreamID_ = static_cast<Cardinal>(Rd());
  }
  return StreamID_;
}

void TAdvStringGrid::SaveCellStream(const TGridRect& Range, TStream* Stream) {
  const Integer L = std::min(Range.Left, Range.Right), R = std::max(Range.Left, Range.Right);
  const Integer T = std::min(Range.Top, Range.Bottom), B = std::max(Range.Top, Range.Bottom);
  if (!Stream || L < 0 || T < 0) throw EAdvGridError("Invalid cell range");
  TWriter W;
  W.Raw(kSignature, 4);
  W.U8(kVersion);
  {
    TWriter P;
    const Integer Cols = R - L + 1, Rows = B - T + 1;
    P.U32(static_cast<uint32_t>(Cols));
    P.U32(static_cast<uint32_t>(Rows));
    P.I32(L);
    P.I32(T);
    const bool Full = SaveFixedCells_ ? (Cols == GetColCount() && Rows == GetRowCount())
                                      : (Cols == GetColCount() - GetFixedCols() && Rows == GetRowCount() - GetFixedRows());
    // A full grid sends the sizes of the columns and rows before its range too: the reader takes
    // the grid's size from them.
    std::vector<Integer> Widths, Heights;
    for (Integer c = Full ? 0 : L; c <= R; ++c) Widths.push_back(GetColWidths(c));
    for (Integer r = Full ? 0 : T; r <= B; ++r) Heights.push_back(GetRowHeights(r));
    P.Str(JoinNumbers(Widths));
    P.Str(JoinNumbers(Heights));
    P.Bool(Full);
    P.U32(GetStreamID());
    W.Record(tagRange, P);
  }
  ReportProgress(0, 0);
  Integer LastFired = -1;
  uint32_t Cells = 0;
  for (Integer r = T; r <= B; ++r) {
    ReportProgress(1, r);
    for (Integer c = L; c <= R; ++c) {
      const std::string Text = GetCells(c, r);
      const bool HasProp = HasCellProperties(c, r);
      if (Text.empty() && !HasProp) continue;
      TWriter C;
      C.U32(static_cast<uint32_t>(c));
      C.U32(static_cast<uint32_t>(r));
      C.Str(Text);
      C.Bool(HasProp);
      W.Record(tagCell, C);
      ++Cells;
      if (!HasProp) continue;
      TCellGraphic* G = GetCellGraphic(c, r);
      const bool HasGraphic = GraphicTravels(G);
      TCellProperties* CP = GetCellProperties(c, r);
      TClippedMerge M{CP->IsBaseCell, CP->CellSpanX, CP->CellSpanY};
      if (IsMergedCell(c, r)) {
        // The reader takes only areas whole inside the block: one the block cuts is written cut.
        const TPoint Base = GetBaseCell(c, r), Span = GetCellSpan(Base.X, Base.Y);
        const Integer X0 = std::max(Base.X, L), Y0 = std::max(Base.Y, T);
        const Integer X1 = std::min(Base.X + std::max(Span.X, 0), R), Y1 = std::min(Base.Y + std::max(Span.Y, 0), B);
        if (X0 == X1 && Y0 == Y1)
          M = {true, -1, -1};
        else if (c == X0 && r == Y0)
          M = {true, X1 - X0, Y1 - Y0};
        else
          M = {false, c - X0, r - Y0};
      }
      TWriter P;
      WriteProps(P, CP, HasGraphic, M);
      W.Record(tagProps, P);
      if (!HasGraphic) continue;
      TWriter GR;
      WriteGraphic(GR, G);
      W.Record(tagGraphic, GR);
      if (const TObjectRecordKind* K = ObjectRecordKind(G->CellType)) {
        TWriter O;
        K->Write(O, G);
        W.Record(K->Tag, O);
      }
    }
    if (OnFileProgress) {
      const Integer P = static_cast<Integer>(std::lround(static_cast<double>(r - T) / std::max(1, B - T) * 100.0));
      if (P != LastFired) {
        LastFired = P;
        OnFileProgress(this, static_cast<SmallInt>(P));
      }
    }
  }
  {
    TWriter E;
    E.U32(Cells);
    W.Record(tagEnd, E);
  }
  ReportProgress(2, 0);
  Stream->WriteBuffer(W.Bytes().data(), static_cast<Int64>(W.Bytes().size()));
}

namespace {

// The size a full-grid block gives the grid when it lands at Target: the source's size, grown by
// the target's offset. It empties the grid first, so a block that would not land whole is
// refused before anything changes.
TPoint FullGridSize(const TAdvStringGrid* G, const TCellStreamData& S, TPoint Target, bool GrowCols, bool GrowRows) {
  // A range written without the fixed cells starts after them, and its cells keep their indexes,
  // so the grid reaches as far as the range does.
  const Int64 WantCols = static_cast<Int64>(Target.X) + S.Left + S.ColCount,
              WantRows = static_cast<Int64>(Target.Y) + S.Top + S.RowCount;
  auto Fits = [](Int64 Want, Integer Current, bool MayGrow, Integer Cap) {
    return Want <= Current || (MayGrow && Want <= std::max(Cap, Current));
  };
  if (Target.X < 0 || Target.Y < 0 || !Fits(WantCols, G->GetColCount(), GrowCols, TAdvStringGrid::MaxClipboardColCount) ||
      !Fits(WantRows, G->GetRowCount(), GrowRows, TAdvStringGrid::MaxClipboardRowCount))
    throw EAdvGridError("The pasted grid does not fit at the target cell");
  return {static_cast<Integer>(WantCols), static_cast<Integer>(WantRows)};
}

// A stream written elsewhere may hold halves of merged areas: a base whose covered cells are
// missing or name another base, a covered cell whose base is not there, spans below -1. Those
// cells stand alone, with every cell of a broken base's rectangle that covers it, so the grid
// keeps only whole areas.
void StandAloneWhereAreasAreNotWhole(TAdvStringGrid* G, const std::vector<TPoint>& Spanned) {
  const Integer Cols = G->GetColCount(), Rows = G->GetRowCount();
  auto Props = [&](Integer C, Integer R) -> TCellProperties* {
    return C >= 0 && R >= 0 && C < Cols && R < Rows && G->HasCellProperties(C, R) ? G->GetCellProperties(C, R) : nullptr;
  };
  auto Alone = [](TCellProperties* P) {
    P->IsBaseCell = true;
    P->CellSpanX = P->CellSpanY = -1;
  };
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (const TPoint& At : Spanned) {
      TCellProperties* P = Props(At.X, At.Y);
      if (!P || (P->CellSpanX == -1 && P->CellSpanY == -1)) continue;
      const Integer SX = P->CellSpanX, SY = P->CellSpanY;
      bool Whole = SX >= 0 && SY >= 0;
      if (Whole && P->IsBaseCell) {
        Whole = At.X + static_cast<Int64>(SX) < Cols && At.Y + static_cast<Int64>(SY) < Rows;
        for (Integer dy = 0; Whole && dy <= SY; ++dy)
          for (Integer dx = 0; Whole && dx <= SX; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const TCellProperties* Q = Props(At.X + dx, At.Y + dy);
            Whole = Q && !Q->IsBaseCell && Q->CellSpanX == dx && Q->CellSpanY == dy;
          }
        if (!Whole)
          for (Integer dy = 0; dy <= SY && At.Y + static_cast<Int64>(dy) < Rows; ++dy)
            for (Integer dx = 0; dx <= SX && At.X + static_cast<Int64>(dx) < Cols; ++dx) {
              TCellProperties* Q = Props(At.X + dx, At.Y + dy);
              if (Q && Q != P && !Q->IsBaseCell && Q->CellSpanX == dx && Q->CellSpanY == dy) Alone(Q);
            }
      } else if (Whole) {
        const TCellProperties* B = Props(At.X - SX, At.Y - SY);
        Whole = B && B->IsBaseCell && B->CellSpanX >= SX && B->CellSpanY >= SY;
      }
      if (!Whole) {
        Alone(P);
        Changed = true;
      }
    }
  }
}

// Stores a checked stream at Target. GrowCols/GrowRows: whether the block may enlarge the grid.
// RowEnd: the first row the block may not reach (-1: the grid's end).
void ApplyCellStream(TAdvStringGrid* G, TCellStreamData& S, TPoint Target, bool GrowCols, bool GrowRows,
                     Int64 RowEnd = -1) {
  const TPoint Full = S.FullGrid ? FullGridSize(G, S, Target, GrowCols, GrowRows) : TPoint{};
  TBaseGrid::TMergeKeeper KeepMerges(G);
  TUpdateBlock Update(G);
  if (S.FullGrid) {
    G->ReplacingData();
    G->ClearAll();
    const Integer Cols = Full.X, Rows = Full.Y;
    G->SetRowCount(Rows);
    G->SetColCount(Cols);
    // Each column and row keeps its size where its cells land: the block's origin moves to Target.
    for (Integer c = 0; Target.X + c < Cols && c < static_cast<Integer>(S.Widths.size()); ++c)
      G->SetColWidths(Target.X + c, S.Widths[c]);
    for (Integer r = 0; Target.Y + r < Rows && r < static_cast<Integer>(S.Heights.size()); ++r)
      G->SetRowHeights(Target.Y + r, S.Heights[r]);
  }
  const Int64 OX = S.FullGrid ? 0 : S.Left, OY = S.FullGrid ? 0 : S.Top;
  const Int64 ColLimit = G->GetColCount(), RowLimit = RowEnd >= 0 && !S.FullGrid ? RowEnd : G->GetRowCount();
  auto Inside = [&](Int64 C, Int64 R) { return C >= 0 && R >= 0 && C < ColLimit && R < RowLimit; };
  std::vector<TPoint> Spanned;  // cells the stream gave a merged area's spans
  for (TGridCellIO& C : S.Cells) {
    const Int64 TC = Target.X + static_cast<Int64>(C.Col) - OX, TR = Target.Y + static_cast<Int64>(C.Row) - OY;
    if (!Inside(TC, TR)) continue;
    const Integer ACol = static_cast<Integer>(TC), ARow = static_cast<Integer>(TR);
    // A covered cell keeps its own text: through Cells it would land in its area's base.
    if (G->IsCoveredCell(ACol, ARow)) G->SetRawCell(ACol, ARow, C.Text);
    else G->SetCells(ACol, ARow, C.Text);
    if (!C.HasProp) continue;
    const TGridCellPropIO& P = C.Props;
    TCellProperties Tmp(nullptr, ACol, ARow);
    Tmp.SetAlignment(P.Alignment);
    Tmp.SetVAlignment(P.VAlignment);
    Tmp.SetWordWrap(P.WordWrap);
    Tmp.SetBrushColor(P.BrushColor);
    Tmp.BrushStyle = P.BrushStyle;
    Tmp.FontSize = P.FontSize;
    Tmp.FontColor = P.FontColor;
    Tmp.FontStyle = TFontStyles();
    for (Integer b = 0; b < 4; ++b)
      if (P.FontStyle & (1 << b)) Tmp.FontStyle.Include(static_cast<TFontStyle>(b));
    Tmp.FontName = P.FontName;
    Tmp.IsBaseCell = P.IsBaseCell;
    Tmp.CellSpanX = P.SpanX;
    Tmp.CellSpanY = P.SpanY;
    // A merged area cut by the grid's edge keeps only what lies inside.
    if (P.SpanX >= 0 && P.SpanY >= 0) {
      if (P.IsBaseCell) {
        Tmp.CellSpanX = static_cast<Integer>(std::min<Int64>(P.SpanX, ColLimit - 1 - TC));
        Tmp.CellSpanY = static_cast<Integer>(std::min<Int64>(P.SpanY, RowLimit - 1 - TR));
      } else if (!Inside(TC - P.SpanX, TR - P.SpanY)) {
        Tmp.IsBaseCell = true;
        Tmp.CellSpanX = Tmp.CellSpanY = -1;
      }
    }
    Tmp.BorderWidth = P.BorderWidth;
    Tmp.BorderColor = P.BorderColor;
    Tmp.NodeLevel = P.NodeLevel;
    Tmp.Editor = P.Editor;
    Tmp.ReadOnly = P.ReadOnly;
    G->GetCellProperties(ACol, ARow)->Assign(&Tmp);
    if (Tmp.CellSpanX != -1 || Tmp.CellSpanY != -1) Spanned.push_back({ACol, ARow});
    if (!C.HasGraphic || C.Graphic.Dropped) continue;
    TGridGraphicIO& GR = C.Graphic;
    TCellGraphic* NG = G->CreateCellGraphic(ACol, ARow);
    NG->Assign(GR.Fields.get());
    NG->CellColor = GR.Fields->CellColor;
    NG->CellColorTo = GR.Fields->CellColorTo;
    NG->CellCreated = false;
    if (const TObjectRecordKind* K = ObjectRecordKind(NG->CellType)) K->Give(NG, GR, ACol, ARow);
  }
  StandAloneWhereAreasAreNotWhole(G, Spanned);
}

}  // namespace

void TAdvStringGrid::LoadCellStream(TPoint Target, TStream* Stream) {
  if (!Stream) return;
  const Int64 Left = Stream->GetSize() - Stream->GetPosition();
  if (Left > MaxCellStreamSize) TReader::Fail("too large");
  std::string Bytes = Stream->ReadRest();
  TCellStreamData S = ParseCellStream(Bytes);
  PastedBlock_ = {static_cast<Integer>(std::min<uint32_t>(S.ColCount, kMaxInt)),
                  static_cast<Integer>(std::min<uint32_t>(S.RowCount, kMaxInt))};
  ApplyCellStream(this, S, Target, true, true);
}

Integer TAdvStringGrid::PasteCellStreamAt(Integer ACol, Integer ARow, const std::string& Bytes) {
  TCellStreamData S = ParseCellStream(Bytes);
  const bool ColGrow = Navigation_->GetAllowClipboardColGrow(), RowGrow = Navigation_->GetAllowClipboardRowGrow();
  // Refused before the paste begins.
  if (S.FullGrid) FullGridSize(this, S, {ACol, ARow}, ColGrow, RowGrow);
  BeforePaste();
  if (!S.FullGrid) {
    if (ColGrow && static_cast<Int64>(S.ColCount) + ACol >= GetColCount())
      SetColCount(AllowedCount(static_cast<Int64>(S.ColCount) + ACol, GetColCount(), true, MaxClipboardColCount));
    // A shown footer row is no room for the block: it stays below it.
    const Integer Footer = FooterRowShown() ? 1 : 0;
    if (RowGrow && static_cast<Int64>(S.RowCount) + ARow + Footer >= GetRowCount())
      GrowRowsAboveFooter(
          AllowedCount(static_cast<Int64>(S.RowCount) + ARow + Footer, GetRowCount(), true, MaxClipboardRowCount));
  }
  // Nor is a shown footer row room for what is pasted.
  ApplyCellStream(this, S, {ACol, ARow}, ColGrow, RowGrow, GetRowCount() - (FooterRowShown() ? 1 : 0));
  PastedBlock_ = {static_cast<Integer>(std::min<uint32_t>(S.ColCount, kMaxInt)),
                  static_cast<Integer>(std::min<uint32_t>(S.RowCount, kMaxInt))};
  const TGridRect Area{ACol, ARow, static_cast<Integer>(std::min<Int64>(Int64(ACol) + S.ColCount - 1, kMaxInt)),
                       static_cast<Integer>(std::min<Int64>(Int64(ARow) + S.RowCount - 1, kMaxInt))};
  CellsPasted(S.ID == GetStreamID() ? CopyOrigin_ : TPoint{-1, -1}, Area, LastCopy_);
  AfterPaste();
  const Int64 N = static_cast<Int64>(S.ColCount) * S.RowCount;
  return static_cast<Integer>(std::min<Int64>(N, kMaxInt));
}
