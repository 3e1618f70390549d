// Saving a project whose comments, CDATA sections and processing instructions hold many of the
// sequences that cannot stand inside them: each is parted where it stands.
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

}  // namespace
