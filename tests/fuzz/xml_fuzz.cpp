// Feeds arbitrary bytes to the XML loader. Whatever loads must save, and what was saved must
// load again and save to the same text (the writer never produces a file the loader refuses).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/xml/XMLDoc.h"

namespace {

// Touches every node the way the editor does: names, values, texts and attributes.
void Walk(const IXMLNode& Node, int& Count) {
  ++Count;
  (void)Node->GetLocalName();
  (void)Node->IsTextElement();
  if (Node->GetNodeType() != ntElement) (void)Node->GetNodeValue();
  for (int i = 0; i < Node->GetAttributeNodes()->GetCount(); ++i)
    (void)Node->GetAttribute(Node->GetAttributeNodes()->GetNodes(i)->GetNodeName());
  for (IXMLNode c = Node->GetFirstChild(); c; c = c->GetNextSibling()) Walk(c, Count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TXMLDocument doc;
  try {
    doc.LoadFromXML(std::string_view(reinterpret_cast<const char*>(Data), Size));
  } catch (const EXMLDocError&) {
    return 0;
  }
  int count = 0;
  Walk(doc.GetNode(), count);
  std::string first = doc.SaveToXML();
  TXMLDocument again;
  try {
    again.LoadFromXML(first);
  } catch (const EXMLDocError& e) {
    std::fprintf(stderr, "saved document does not load: %s\n%s\n", e.Message.c_str(), first.c_str());
    std::abort();
  }
  if (again.SaveToXML() != first) {
    std::fprintf(stderr, "save, load, save changed the text:\n%s\n---\n%s\n", first.c_str(), again.SaveToXML().c_str());
    std::abort();
  }
  return 0;
}
