// Saving a project whose comments, CDATA sections and processing instructions hold many of the
// sequences that cannot stand inside them: each is parted where it stands. Loading a start tag of
// more attributes than a tag may hold: refused by a scan that reads each attribute once, where
// the parser compares each attribute with all before it.
#include "ScalingTable.h"

#include <string>

#include "platform/xml/XMLDoc.h"

namespace {

void XmlSaveOfPartedMarkup(benchmark::State& State, int64_t N) {
  TXMLDocument Doc;
  IXMLNode Root = Doc.AddChild("project");
  std::string Dashes, Brackets, Marks;
  for (int64_t I = 0; I < N; ++I) {
    Dashes += "a--";
    Brackets += "b]]>";
    Marks += "c?>";
  }
  Root->AppendChild(Doc.CreateNode(Dashes, ntComment));
  Root->AppendChild(Doc.CreateNode(Brackets, ntCData));
  Root->AppendChild(Doc.CreateNode("note", ntProcessingInstr, Marks));
  for (auto _ : State) benchmark::DoNotOptimize(Doc.SaveToXML());
}
QUENLOW_SCALING(XmlSaveOfPartedMarkup, 20000);

// " a0='v' a1='v' ..." for N attributes.
std::string ManyAttributes(int64_t N) {
  std::string S;
  for (int64_t I = 0; I < N; ++I) S += " a" + std::to_string(I) + "='v'";
  return S;
}

void LoadRefused(benchmark::State& State, const std::string& Xml) {
  for (auto _ : State) {
    TXMLDocument Doc;
    try {
      Doc.LoadFromXML(Xml, "many.xml");
    } catch (const EXMLDocError&) {
      continue;
    }
    State.SkipWithError("a start tag of too many attributes loaded");
    break;
  }
}

void XmlLoadOfManyAttributes(benchmark::State& State, int64_t N) {
  LoadRefused(State, "<?xml version=\"1.0\"?>\n<r>\n<e" + ManyAttributes(N) + "/></r>");
}
QUENLOW_SCALING(XmlLoadOfManyAttributes, 40000);

// The same tag in UTF-16, read in the characters the parser will see.
void XmlLoadOfManyAttributesInUtf16(benchmark::State& State, int64_t N) {
  const std::string Text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r><e" + ManyAttributes(N) + "/></r>";
  std::string Xml = "\xFF\xFE";
  for (char C : Text) {
    Xml += C;
    Xml += '\0';
  }
  LoadRefused(State, Xml);
}
QUENLOW_SCALING(XmlLoadOfManyAttributesInUtf16, 40000);

}  // namespace
