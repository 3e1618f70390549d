#include <gtest/gtest.h>

#include <functional>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/xml/XMLDoc.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A fresh temporary folder, removed again when the test ends.
struct TempFolder {
  explicit TempFolder(const std::string& name)
      : Path((fs::temp_directory_path() / ("quenlow-xml-" + std::to_string(::getpid()) + "-" + name)).string()) {
    fs::remove_all(Path);
    fs::create_directories(Path);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::permissions(Path, fs::perms::owner_all, ec);
    fs::remove_all(Path, ec);
  }
  std::string Path;
};

std::string NestedXML(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

}  // namespace

TEST(XMLDocLoad, DetectsEncodingAndDeliversUTF8) {
  struct Case {
    const char* file;
    const char* encoding;
    const char* server;
  };
  const Case cases[] = {
      {"xml/utf8.xml", "UTF-8", "Müller € ®"},
      {"xml/utf16le_bom.xml", "UTF-16", "Müller € ®"},
      {"xml/utf16be_bom.xml", "UTF-16", "Müller € ®"},
      {"xml/latin1.xml", "ISO-8859-1", "Müller ®"},
      {"xml/cp1252.xml", "windows-1252", "Müller € ®"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TXMLDocument doc;
    doc.LoadFromFile(FixturePath(c.file));
    ASSERT_TRUE(doc.GetActive());
    EXPECT_EQ(doc.GetVersion(), "1.0");
    EXPECT_EQ(doc.GetEncoding(), c.encoding);
    // The declaration and the document element; the line breaks between them are not nodes.
    ASSERT_EQ(doc.GetChildNodes()->GetCount(), 2);
    EXPECT_EQ(doc.GetChildNodes()->GetNodes(0)->GetNodeType(), ntProcessingInstr);
    IXMLNode root = doc.GetDocumentElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetLocalName(), "project");
    EXPECT_EQ(root->GetAttribute("name"), "Zürich");
    ASSERT_EQ(root->GetChildNodes()->GetCount(), 1);
    IXMLNode server = root->GetFirstChild()->GetFirstChild();
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->IsTextElement());
    EXPECT_EQ(server->GetText(), c.server);
    // Whatever the file was, it is written back as UTF-8 and says so.
    std::string saved = doc.SaveToXML();
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    EXPECT_NE(saved.find(std::string("<Server>") + c.server + "</Server>"), std::string::npos);
  }
}

TEST(XMLDocLoad, DropsWhitespaceOnlyTextKeepsEverythingElseInOrder) {
  TXMLDocument doc;
  doc.LoadFromFile(FixturePath("xml/whitespace.xml"));
  IXMLNodeList top = doc.GetChildNodes();
  ASSERT_EQ(top->GetCount(), 3);
  EXPECT_EQ(top->GetNodes(1)->GetNodeType(), ntComment);
  EXPECT_EQ(top->GetNodes(1)->GetNodeValue(), " layout ");

  IXMLNode root = doc.GetDocumentElement();
  IXMLNodeList kids = root->GetChildNodes();
  ASSERT_EQ(kids->GetCount(), 5);
  EXPECT_EQ(kids->GetNodes(0)->GetText(), " x ");  // text with content keeps its blanks
  EXPECT_FALSE(kids->GetNodes(1)->HasChildNodes()) << "<b>   </b> holds only layout";

  IXMLNode c = kids->GetNodes(2);
  ASSERT_EQ(c->GetChildNodes()->GetCount(), 3);
  EXPECT_EQ(c->GetChildNodes()->GetNodes(0)->GetNodeType(), ntComment);
  EXPECT_EQ(c->GetChildNodes()->GetNodes(1)->GetNodeName(), "d");
  EXPECT_EQ(c->GetChildNodes()->GetNodes(2)->GetNodeType(), ntCData);  // CDATA is content
  EXPECT_EQ(c->GetChildNodes()->GetNodes(2)->GetNodeValue(), "  ");

  EXPECT_EQ(kids->GetNodes(3)->GetText(), "  ") << "xml:space=\"preserve\" keeps it";

  IXMLNode f = kids->GetNodes(4);
  ASSERT_EQ(f->GetChildNodes()->GetCount(), 3);
  EXPECT_EQ(f->GetChildNodes()->GetNodes(0)->GetNodeValue(), "one");
  EXPECT_EQ(f->GetChildNodes()->GetNodes(2)->GetNodeValue(), " two");
  EXPECT_FALSE(f->IsTextElement());
}

// Asked to, an element holding nothing but blanks keeps them as its value; the layout between
// elements is still dropped.
TEST(XMLDocLoad, KeepsTheBlanksOfAnElementWithNothingElseWhenAsked) {
  TXMLDocument doc;
  doc.SetKeepBlankValues(true);
  doc.LoadFromFile(FixturePath("xml/whitespace.xml"));
  IXMLNode root = doc.GetDocumentElement();
  IXMLNodeList kids = root->GetChildNodes();
  ASSERT_EQ(kids->GetCount(), 5) << "no layout text between the elements";
  EXPECT_EQ(kids->GetNodes(0)->GetText(), " x ");
  EXPECT_TRUE(kids->GetNodes(1)->IsTextElement());
  EXPECT_EQ(kids->GetNodes(1)->GetText(), "   ");
  IXMLNode c = kids->GetNodes(2);
  ASSERT_EQ(c->GetChildNodes()->GetCount(), 3) << "an element with children keeps no layout";
  EXPECT_EQ(c->GetChildNodes()->GetNodes(1)->GetNodeName(), "d");
  EXPECT_FALSE(c->GetChildNodes()->GetNodes(1)->HasChildNodes());
  // Written again, the blanks stay in their element.
  EXPECT_NE(doc.SaveToXML().find("<b>   </b>"), std::string::npos);
  // One of line breaks and tabs too; an empty element stays empty.
  doc.LoadFromXML("<r><v>\n\t </v><e></e><f/></r>");
  IXMLNodeList v = doc.GetDocumentElement()->GetChildNodes();
  EXPECT_EQ(v->GetNodes(0)->GetText(), "\n\t ");
  EXPECT_FALSE(v->GetNodes(1)->HasChildNodes());
  EXPECT_FALSE(v->GetNodes(2)->HasChildNodes());
  // Blanks with CRs as a value read back with their CRs, set or loaded; layout keeps its breaks.
  for (const std::string value : {"\r\n", " \r\n ", "\r", "\t\r\r\n"}) {
    SCOPED_TRACE(value == "\r" ? "CR" : value.size() == 2 ? "CR LF" : "blanks and CRs");
    TXMLDocument d;
    d.SetKeepBlankValues(true);
    IXMLNode r = d.AddChild("r");
    r->AppendChild(d.CreateNode("\r\n  ", ntText));
    r->AddChild("v")->SetText(value);
    r->AppendChild(d.CreateNode("\r\n", ntText));
    const std::string saved = d.SaveToXML();
    EXPECT_EQ(saved.substr(0, 8), "<r>\r\n  <") << "layout is written as it stands";
    TXMLDocument back;
    back.SetKeepBlankValues(true);
    back.LoadFromXML(saved);
    EXPECT_EQ(back.GetDocumentElement()->GetChildNodes()->GetNodes(0)->GetText(), value);
  }
}

TEST(XMLDocLoad, BadInputFailsWithClearErrorAndLeavesDocumentEmpty) {
  struct Case {
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {"xml/malformed.xml", "line 4"},
      {"xml/external_entity.xml", "external entity \"leak\" is not loaded"},
      {"xml/billion_laughs.xml", "entity"},
      {"xml/deep300.xml", "nested deeper than 256 levels"},
      {"xml/no-such-file.xml", "Cannot read file"},
      {"xml", "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TXMLDocument doc;
    doc.SetVersion("1.0");
    try {
      doc.LoadFromFile(FixturePath(c.file));
      ADD_FAILURE() << "loaded";
    } catch (const EXMLDocError& e) {
      EXPECT_NE(e.Message.find(c.says), std::string::npos) << e.Message;
      EXPECT_NE(e.Message.find(FixturePath(c.file)), std::string::npos) << e.Message;
      EXPECT_EQ(e.Message.find("TOP-SECRET"), std::string::npos);
    }
    EXPECT_FALSE(doc.GetActive());
    EXPECT_TRUE(doc.IsEmpty());
  }
}

TEST(XMLDocLoad, NestingLimitIsExactly256Levels) {
  TXMLDocument doc;
  doc.LoadFromXML(NestedXML(256));
  int depth = 0;
  for (IXMLNode n = doc.GetDocumentElement(); n; n = n->GetFirstChild()) ++depth;
  EXPECT_EQ(depth, 256);
  EXPECT_THROW(doc.LoadFromXML(NestedXML(257)), EXMLDocError);
  // Nesting built up through an entity counts too.
  std::string viaEntity = "<!DOCTYPE a [<!ENTITY e \"" + NestedXML(10) + "\">]>";
  std::string body = NestedXML(250);
  body.insert(250 * 3, "&e;");
  EXPECT_THROW(doc.LoadFromXML(viaEntity + body), EXMLDocError);
}

TEST(XMLDocLoad, InternalEntitiesExpandButNothingOutsideTheFileIsOpened) {
  TempFolder folder("entities");
  const std::string& dir = folder.Path;
  WriteBytes(dir + "/secret.txt", "TOP-SECRET-CONTENT");
  WriteBytes(dir + "/secret.dtd", "<!ENTITY leak \"TOP-SECRET-CONTENT\">");
  const std::string docs[] = {
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r>&x;</r>",
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + dir + "/secret.txt\">]><r a=\"&x;\"/>",
      "<!DOCTYPE r SYSTEM \"secret.dtd\"><r/>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"secret.dtd\"> %p;]><r/>",
      "<?xml-stylesheet href=\"secret.txt\"?><!DOCTYPE r PUBLIC \"-//x//y\" \"http://127.0.0.1:1/x.dtd\"><r/>",
  };
  int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_OPEN | IN_ACCESS), 0);
  for (const std::string& text : docs) {
    SCOPED_TRACE(text);
    std::string path = dir + "/doc.xml";
    WriteBytes(path, text);
    char drain[4096];
    while (::read(watch, drain, sizeof drain) > 0) {
    }
    TXMLDocument doc;
    try {
      doc.LoadFromFile(path);
      EXPECT_EQ(doc.SaveToXML().find("TOP-SECRET"), std::string::npos);
    } catch (const EXMLDocError& e) {
      EXPECT_EQ(e.Message.find("TOP-SECRET"), std::string::npos);
    }
    // Only doc.xml itself may have been opened.
    char events[4096];
    ssize_t n = ::read(watch, events, sizeof events);
    for (ssize_t off = 0; n > 0 && off < n;) {
      auto* ev = reinterpret_cast<inotify_event*>(events + off);
      std::string name = ev->len ? ev->name : "";
      EXPECT_EQ(name, "doc.xml");
      off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
    }
  }
  ::close(watch);

  TXMLDocument doc;
  doc.LoadFromXML("<!DOCTYPE r [<!ENTITY who \"W&amp;rld\"><!ENTITY hi \"Hello &who;\">]><r a=\"&hi;!\">&hi;<b/></r>");
  IXMLNode r = doc.GetDocumentElement();
  EXPECT_EQ(r->GetAttribute("a"), "Hello W&rld!");
  ASSERT_EQ(r->GetChildNodes()->GetCount(), 2);
  EXPECT_EQ(r->GetFirstChild()->GetNodeValue(), "Hello W&rld");

  // Many references to one large entity (no loop at all) are stopped by the expansion budget.
  std::string many = "<!DOCTYPE r [<!ENTITY big \"" + std::string(10000, 'x') + "\">]><r>";
  for (int i = 0; i < 200; ++i) many += "&big;";
  try {
    doc.LoadFromXML(many + "</r>");
    ADD_FAILURE() << "loaded";
  } catch (const EXMLDocError& e) {
    EXPECT_NE(e.Message.find("entity expansion is too large"), std::string::npos) << e.Message;
  }
}

TEST(XMLDocNodes, RemovedNodeStaysValidAndReadable) {
  IXMLNode connection;
  IXMLNode root;
  {
    TXMLDocument doc;
    doc.LoadFromFile(FixturePath("xml/utf8.xml"));
    root = doc.GetDocumentElement();
    connection = root->GetFirstChild();
    EXPECT_EQ(root->RemoveChild(connection), connection);
    EXPECT_FALSE(root->HasChildNodes());
  }  // the document goes; both handles keep their nodes
  EXPECT_FALSE(connection->GetParentNode());
  EXPECT_FALSE(root->GetParentNode());
  EXPECT_EQ(connection->GetLocalName(), "Connection1");
  EXPECT_EQ(connection->GetAttribute("Active"), "true");
  EXPECT_EQ(connection->GetFirstChild()->GetText(), "Müller € ®");
  EXPECT_EQ(connection->GetFirstChild()->GetParentNode(), connection);

  // A child whose parent is released becomes free-standing rather than dangling.
  IXMLNode server = connection->GetFirstChild();
  connection.reset();
  EXPECT_FALSE(server->GetParentNode());
  EXPECT_EQ(server->GetText(), "Müller € ®");

  // A removed node can be put into another document.
  TXMLDocument other;
  other.AddChild("x")->AppendChild(server);
  EXPECT_EQ(other.SaveToXML(), "<x><Server>Müller € ®</Server></x>\r\n");
}

// Every child knows its place without a search; the places must follow every kind of edit.
TEST(XMLDocNodes, RawNeighboursAndTheStructureGenerationFollowEdits) {
  TXMLDocument doc;
  doc.LoadFromXML("<r xmlns:p=\"urn:p\"><p:a/><b>t</b></r>");
  IXMLNode r = doc.GetDocumentElement();
  TXMLNode* a = r->FirstChildNode();
  ASSERT_EQ(a, r->GetFirstChild().get());
  EXPECT_EQ(a->LocalNameView(), "a");
  EXPECT_EQ(a->GetNodeName(), "p:a");
  EXPECT_EQ(a->NextSiblingNode(), r->GetLastChild().get());
  EXPECT_EQ(a->NextSiblingNode()->NextSiblingNode(), nullptr);
  EXPECT_EQ(a->NextSiblingNode()->FirstChildNode()->LocalNameView(), "");  // text
  EXPECT_EQ(a->FirstChildNode(), nullptr);
  EXPECT_EQ(r->NextSiblingNode(), nullptr);  // the document element is the document's only child

  // Reads keep the generation; every change of a child list moves it.
  uint64_t g = XMLStructureGeneration();
  (void)r->GetChildNodes()->GetCount();
  (void)r->GetLastChild()->GetText();
  r->GetLastChild()->SetText("u");  // the one text child keeps its place
  EXPECT_EQ(XMLStructureGeneration(), g);
  const std::vector<std::function<void()>> edits = {
      [&] { r->AddChild("c"); },
      [&] { r->RemoveChild(r->GetLastChild()); },
      [&] { r->ReplaceChild(doc.CreateElement("d"), r->GetFirstChild()); },
      [&] { r->AppendChild(r->GetFirstChild()); },
      [&] { r->GetLastChild()->GetText(); },  // an empty element gains its text child
  };
  for (size_t i = 0; i < edits.size(); ++i) {
    edits[i]();
    EXPECT_NE(XMLStructureGeneration(), g) << i;
    g = XMLStructureGeneration();
  }
}

// A walk for a name skips a subtree whose name bits lack it, so a node's bits must cover the
// name of every node below it (folded to lower case) after a load and after every kind of edit.
static void ExpectNameBitsCover(const TXMLNode& Node, const std::string& Where) {
  const std::string lower = LowerCase(std::string(Node.LocalNameView()));
  const uint64_t own = TXMLNode::LowerNameBits(lower);
  for (IXMLNode a = Node.GetParentNode(); a; a = a->GetParentNode())
    EXPECT_TRUE(a->MayHoldLowerName(own)) << Where << ": " << a->GetNodeName() << " lost " << lower;
  EXPECT_TRUE(Node.MayHoldLowerName(own)) << Where << ": " << lower;
  for (TXMLNode* c = Node.FirstChildNode(); c; c = c->NextSiblingNode()) ExpectNameBitsCover(*c, Where);
}

TEST(XMLDocNodes, NameBitsCoverEverySubtreeThroughLoadAndEdits) {
  EXPECT_EQ(TXMLNode::LowerNameBits(""), 0u);  // the empty name is never skipped
  EXPECT_EQ(TXMLNode::LowerNameBits("ShowIdentical"), TXMLNode::LowerNameBits("showidentical"));
  TXMLDocument doc;
  doc.LoadFromXML(
      "<!DOCTYPE R [<!ENTITY e \"<Deep><Inner/></Deep>\">]>"
      "<R xmlns:p=\"urn:p\"><p:Alpha><Beta>t<Gamma/></Beta></p:Alpha>&e;<?Target data?><!--c--></R>");
  IXMLNode r = doc.GetDocumentElement();
  ExpectNameBitsCover(*doc.GetNode(), "load");
  // A leaf holds nothing but its own name.
  IXMLNode gamma = r->GetFirstChild()->GetFirstChild()->GetLastChild();
  ASSERT_EQ(gamma->GetNodeName(), "Gamma");
  EXPECT_FALSE(gamma->MayHoldLowerName(TXMLNode::LowerNameBits("inner")));
  EXPECT_TRUE(doc.GetNode()->MayHoldLowerName(TXMLNode::LowerNameBits("inner")));

  TXMLDocument other;
  other.LoadFromXML("<o><Moved><Sub/></Moved><Kept/></o>");
  const std::vector<std::pair<std::string, std::function<void()>>> edits = {
      {"add deep", [&] { gamma->AddChild("Added")->AddChild("AddedBelow"); }},
      {"move in from another document", [&] { gamma->AppendChild(other.GetDocumentElement()->GetFirstChild()); }},
      {"insert before", [&] { r->InsertBefore(doc.CreateElement("Before"), r->GetFirstChild()); }},
      {"replace", [&] { r->ReplaceChild(doc.CreateElement("Replacing"), r->GetFirstChild()); }},
      {"list insert", [&] { r->GetChildNodes()->Insert(0, other.GetDocumentElement()->CloneNode(true)); }},
      {"text child", [&] { r->AddChild("Empty")->GetText(); }},
  };
  for (const auto& [what, edit] : edits) {
    edit();
    ExpectNameBitsCover(*doc.GetNode(), what);
  }
  IXMLNode copy = r->CloneNode(true);
  ExpectNameBitsCover(*copy, "deep copy");
  EXPECT_TRUE(copy->MayHoldLowerName(TXMLNode::LowerNameBits("addedbelow")));
}

TEST(XMLDocNodes, PositionsAndNeighboursFollowEveryEdit) {
  TXMLDocument doc;
  doc.LoadFromXML("<r>\r\n  <a/>\r\n  <b/>t<!--c--><![CDATA[d]]>  <e/>\r\n</r>");
  IXMLNode r = doc.GetDocumentElement();
  auto check = [&](const std::string& expected) {
    std::string names;
    IXMLNodeList kids = r->GetChildNodes();
    IXMLNode previous;
    for (int i = 0; i < kids->GetCount(); ++i) {
      IXMLNode k = kids->GetNodes(i);
      EXPECT_EQ(k->GetIndex(), i) << expected;
      EXPECT_EQ(k->GetPreviousSibling(), previous) << expected;
      if (previous) {
        EXPECT_EQ(previous->GetNextSibling(), k) << expected;
      }
      previous = k;
      names += k->GetNodeName() + " ";
    }
    if (previous) {
      EXPECT_FALSE(previous->GetNextSibling());
    }
    EXPECT_EQ(names, expected);
  };
  check("a b #text #comment #cdata-section e ");  // layout dropped on load
  IXMLNode a = r->GetFirstChild(), e = r->GetLastChild();
  r->InsertBefore(doc.CreateElement("x"), a);
  check("x a b #text #comment #cdata-section e ");
  IXMLNode removed = r->RemoveChild(r->GetChildNodes()->GetNodes(3));
  EXPECT_EQ(removed->GetIndex(), -1);
  EXPECT_FALSE(removed->GetNextSibling());
  EXPECT_FALSE(removed->GetPreviousSibling());
  check("x a b #comment #cdata-section e ");
  r->AppendChild(a);  // a move within the same parent
  check("x b #comment #cdata-section e a ");
  r->ReplaceChild(doc.CreateElement("y"), e);
  EXPECT_EQ(e->GetIndex(), -1);
  check("x b #comment #cdata-section y a ");
  r->AddChild("z", 1);
  r->GetChildNodes()->Delete(0);
  r->GetChildNodes()->Insert(2, doc.CreateNode("w", ntComment));
  check("z b #comment #comment #cdata-section y a ");
  // A node moved into another parent takes its place there.
  IXMLNode b = r->GetChildNodes()->GetNodes(1);
  a->AppendChild(doc.CreateElement("p"));
  a->InsertBefore(b, a->GetFirstChild());
  EXPECT_EQ(b->GetParentNode(), a);
  EXPECT_EQ(b->GetIndex(), 0);
  EXPECT_EQ(b->GetNextSibling()->GetNodeName(), "p");
  EXPECT_EQ(a->GetLastChild()->GetIndex(), 1);
  check("z #comment #comment #cdata-section y a ");
  // A deep copy has its own places.
  IXMLNode copy = r->CloneNode(true);
  EXPECT_EQ(copy->GetLastChild()->GetIndex(), 5);
  EXPECT_EQ(copy->GetLastChild()->GetPreviousSibling()->GetNodeName(), "y");
}

TEST(XMLDocNodes, SetTextLeavesExactlyOneTextChildOrRefuses) {
  TXMLDocument doc;
  doc.LoadFromXML(
      "<r><none/><text>old</text><cdata><![CDATA[old]]></cdata><elem><x/></elem><mixed>a<!--c--></mixed></r>");
  IXMLNodeList kids = doc.GetDocumentElement()->GetChildNodes();
  for (int i = 0; i < 3; ++i) {
    IXMLNode e = kids->GetNodes(i);
    SCOPED_TRACE(e->GetNodeName());
    e->SetText("new & <value>");
    ASSERT_EQ(e->GetChildNodes()->GetCount(), 1);
    EXPECT_EQ(e->GetText(), "new & <value>");
    e->SetText("");
    ASSERT_EQ(e->GetChildNodes()->GetCount(), 1);
    EXPECT_EQ(e->GetText(), "");
  }
  EXPECT_EQ(kids->GetNodes(2)->GetFirstChild()->GetNodeType(), ntCData);  // a CDATA child keeps its kind
  EXPECT_FALSE(kids->GetNodes(2)->IsTextElement());
  EXPECT_TRUE(kids->GetNodes(1)->IsTextElement());
  for (int i = 3; i < 5; ++i) {
    IXMLNode e = kids->GetNodes(i);
    SCOPED_TRACE(e->GetNodeName());
    std::string before = e->GetXML();
    EXPECT_THROW(e->SetText("v"), EXMLDocError);
    EXPECT_THROW(e->SetNodeValue("v"), EXMLDocError);
    EXPECT_THROW(e->GetText(), EXMLDocError);
    EXPECT_EQ(e->GetXML(), before);
  }
  // Reading the text of an empty element gives it an empty text child, so it is written.
  IXMLNode empty = doc.GetDocumentElement()->AddChild("fresh");
  EXPECT_FALSE(empty->IsTextElement());
  EXPECT_EQ(empty->GetText(), "");
  EXPECT_TRUE(empty->IsTextElement());
  EXPECT_EQ(empty->GetXML(), "<fresh></fresh>");
}

TEST(XMLDocNodes, EditingKeepsOrderAndRefusesBrokenTrees) {
  TXMLDocument doc;
  IXMLNode root = doc.AddChild("root");
  IXMLNode a = root->AddChild("a");
  IXMLNode c = root->AddChild("c");
  IXMLNode b = root->InsertBefore(doc.CreateElement("b"), c);
  EXPECT_EQ(a->GetNextSibling(), b);
  EXPECT_EQ(c->GetPreviousSibling(), b);
  EXPECT_FALSE(c->GetNextSibling());
  EXPECT_EQ(b->GetParentNode(), root);
  EXPECT_EQ(root->GetChildNodes()->IndexOf(c), 2);

  c->AppendChild(a);  // moves a, it is not copied
  EXPECT_EQ(root->GetChildNodes()->GetCount(), 2);
  EXPECT_EQ(a->GetParentNode(), c);

  b->SetAttribute("z", "1");
  b->SetAttribute("y", "2");
  b->SetAttribute("z", "3");  // keeps its place
  ASSERT_EQ(b->GetAttributeNodes()->GetCount(), 2);
  EXPECT_EQ(b->GetAttributeNodes()->GetNodes(0)->GetNodeName(), "z");
  EXPECT_EQ(b->GetAttributeNodes()->GetNodes(0)->GetNodeValue(), "3");
  EXPECT_TRUE(b->HasAttribute("y"));
  EXPECT_FALSE(b->HasAttribute("Y"));
  EXPECT_EQ(b->GetAttribute("missing"), "");

  EXPECT_THROW(a->AppendChild(c), EXMLDocError);  // c holds a
  EXPECT_THROW(a->AppendChild(a), EXMLDocError);
  EXPECT_THROW(doc.AddChild("second"), EXMLDocError);
  EXPECT_THROW(doc.GetNode()->AppendChild(doc.CreateNode("t", ntText)), EXMLDocError);
  EXPECT_THROW(root->AddChild("bad name"), EXMLDocError);
  EXPECT_THROW(root->SetAttribute("1x", "v"), EXMLDocError);
  EXPECT_THROW(b->RemoveChild(a), EXMLDocError);
  EXPECT_THROW(root->GetChildNodes()->GetNodes(9), EXMLDocError);
  EXPECT_EQ(doc.SaveToXML(), "<root><b z=\"3\" y=\"2\"/><c><a/></c></root>\r\n");
  doc.SetDocumentElement(doc.CreateElement("other"));
  EXPECT_EQ(doc.SaveToXML(), "<other/>\r\n");
  EXPECT_FALSE(root->GetParentNode());

  doc.LoadFromXML("<p:r xmlns:p=\"urn:x\"><p:item p:k=\"v\"/></p:r>");
  IXMLNode item = doc.GetDocumentElement()->GetFirstChild();
  EXPECT_EQ(item->GetNodeName(), "p:item");
  EXPECT_EQ(item->GetLocalName(), "item");
  EXPECT_EQ(item->GetPrefix(), "p");
  EXPECT_EQ(item->GetNamespaceURI(), "urn:x");
  EXPECT_EQ(item->GetAttributeNodes()->GetNodes(0)->GetLocalName(), "k");
  EXPECT_EQ(doc.GetDocumentElement()->GetChildNodes()->FindNode("item"), item);
}

TEST(XMLDocSave, NewDocumentHasOnlyTheDeclaration) {
  TXMLDocument doc;
  EXPECT_TRUE(doc.IsEmpty());
  doc.SetActive(true);
  EXPECT_TRUE(doc.IsEmpty());
  EXPECT_FALSE(doc.GetDocumentElement());
  doc.SetVersion("1.0");
  doc.SetEncoding("UTF-8");
  EXPECT_FALSE(doc.IsEmpty()) << "the declaration is a child node";
  EXPECT_EQ(doc.GetChildNodes()->GetCount(), 1);
  EXPECT_EQ(doc.GetVersion(), "1.0");
  EXPECT_EQ(doc.GetEncoding(), "UTF-8");
  EXPECT_EQ(doc.SaveToXML(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  doc.Clear();
  EXPECT_TRUE(doc.IsEmpty());
  EXPECT_FALSE(doc.GetActive());
}

TEST(XMLDocSave, AutoIndentLayoutAndRoundTripBytes) {
  TempFolder folder("roundtrip");
  const std::string& dir = folder.Path;
  std::string path = dir + "/project.onx";
  TXMLDocument out;
  out.SetOptions(out.GetOptions() + TXMLDocOptions{doNodeAutoIndent});
  out.SetActive(true);
  out.SetVersion("1.0");
  out.SetEncoding("UTF-8");
  IXMLNode project = out.AddChild("project");
  IXMLNode conn = project->AddChild("Connection1");
  conn->SetAttribute("Active", "t\"ab\tline\n");
  conn->AddChild("Server")->SetText("a&b <c> ü");
  conn->AddChild("Password")->SetText("");
  conn->AddChild("Empty");
  conn->AddChild("Data")->AddChild("RANDOMFILE")->SetText("3");
  out.SaveToFile(path);

  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<project>\r\n"
      "<Connection1 Active=\"t&quot;ab&#9;line&#10;\">\r\n"
      "<Server>a&amp;b &lt;c&gt; ü</Server>\r\n"
      "<Password></Password>\r\n"
      "<Empty/>\r\n"
      "<Data>\r\n"
      "<RANDOMFILE>3</RANDOMFILE>\r\n"
      "</Data>\r\n"
      "</Connection1>\r\n"
      "</project>\r\n";
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(out.GetFileName(), path);

  TXMLDocument back;
  back.LoadFromFile(path);
  IXMLNode c = back.GetDocumentElement()->GetFirstChild();
  EXPECT_EQ(back.GetDocumentElement()->GetChildNodes()->GetCount(), 1);
  EXPECT_EQ(c->GetAttribute("Active"), "t\"ab\tline\n");
  IXMLNodeList values = c->GetChildNodes();
  ASSERT_EQ(values->GetCount(), 4);
  EXPECT_EQ(values->GetNodes(0)->GetText(), "a&b <c> ü");
  EXPECT_FALSE(values->GetNodes(1)->HasChildNodes()) << "an empty text is not kept by the file";
  EXPECT_EQ(values->GetNodes(3)->GetFirstChild()->GetText(), "3");
  // Saved again without auto-indent the content is the same, just without the layout nodes.
  std::string flat = back.SaveToXML();
  EXPECT_EQ(flat.find("<project><Connection1"), flat.find("\r\n") + 2);

  // What XML cannot carry is not written: the file stays loadable.
  TXMLDocument odd;
  IXMLNode r = odd.AddChild("r");
  r->SetText(std::string("a\x01") + "b\xff" + "c]]>d");
  r->AppendChild(odd.CreateNode("x]]>y", ntCData));
  r->AppendChild(odd.CreateNode("-a--b-", ntComment));
  r->AddChild("crlf")->SetText("a\r\nb");
  TXMLDocument again;
  again.LoadFromXML(odd.SaveToXML());
  IXMLNodeList k = again.GetDocumentElement()->GetChildNodes();
  EXPECT_EQ(k->GetNodes(0)->GetNodeValue(), "ab\xEF\xBF\xBD" "c]]>d");
  EXPECT_EQ(k->GetNodes(1)->GetNodeValue(), "x]]>y");
  EXPECT_EQ(k->GetNodes(2)->GetNodeValue(), "-a- -b- ");
  EXPECT_EQ(k->GetNodes(3)->GetText(), "a\r\nb") << "a CR inside a value survives";
}

// A sequence that cannot stand inside a comment, a CDATA section or a processing instruction is
// parted once where it stands, also where such sequences overlap or follow each other, and the
// file reads back to the parted text.
TEST(XMLDocSave, MarkupThatCannotStandInsideIsPartedWhereItStands) {
  struct TCase {
    TNodeType Kind;
    std::string Value, Saved, Read;
  };
  const TCase Cases[] = {
      {ntComment, "a---b", "<!--a- - -b-->", "a- - -b"},
      {ntComment, "----", "<!--- - - - -->", "- - - - "},
      {ntComment, "x-", "<!--x- -->", "x- "},
      {ntCData, "]]]>", "<![CDATA[]]]]]><![CDATA[>]]>", "]]]>"},
      {ntCData, "]]>]]>", "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>", "]]>]]>"},
      {ntProcessingInstr, "?" "?>>", "<?pi ?" "? >>?>", "?" "? >>"},
      {ntProcessingInstr, "a?>?>", "<?pi a? >? >?>", "a? >? >"},
      // The sequence formed once a character XML cannot hold is dropped.
      {ntComment, "a-\x01-b", "<!--a- -b-->", "a- -b"},
      {ntComment, std::string("a-\0-b", 5), "<!--a- -b-->", "a- -b"},
      {ntComment, "x-\x02", "<!--x- -->", "x- "},
      {ntCData, "]]\x01>", "<![CDATA[]]]]><![CDATA[>]]>", "]]>"},
      {ntProcessingInstr, "a?\x01>b", "<?pi a? >b?>", "a? >b"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Value);
    TXMLDocument Doc;
    IXMLNode R = Doc.AddChild("r");
    R->AppendChild(C.Kind == ntProcessingInstr ? Doc.CreateNode("pi", C.Kind, C.Value) : Doc.CreateNode(C.Value, C.Kind));
    const std::string Saved = Doc.SaveToXML();
    EXPECT_EQ(Saved, "<r>" + C.Saved + "</r>\r\n");
    TXMLDocument Back;
    Back.LoadFromXML(Saved);
    IXMLNodeList Kids = Back.GetDocumentElement()->GetChildNodes();
    std::string Read;
    for (int I = 0; I < Kids->GetCount(); ++I) Read += Kids->GetNodes(I)->GetNodeValue();
    EXPECT_EQ(Read, C.Read);
    if (C.Kind != ntCData) {  // split CDATA sections read back as one node
      ASSERT_EQ(Kids->GetCount(), 1);
      EXPECT_EQ(Kids->GetNodes(0)->GetNodeType(), C.Kind);
    }
  }
}

TEST(XMLDocSave, FailedSaveRaisesAndLeavesPreviousFile) {
  TempFolder folder("failedsave");
  const std::string& dir = folder.Path;
  std::string path = dir + "/project.onx";
  WriteBytes(path, "old content");
  TXMLDocument doc;
  IXMLNode root = doc.AddChild("project");
  root->SetText(std::string(64 * 1024, 'x'));

  // A write that fails half way (the file-size limit stands in for a full disk).
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit{}, saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::string message;
  try {
    doc.SaveToFile(path);
  } catch (const EXMLDocError& e) {
    message = e.Message;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_EQ(ReadBytes(path), "old content");

  // A missing folder, and a target that is a folder.
  EXPECT_THROW(doc.SaveToFile(dir + "/missing/project.onx"), EXMLDocError);
  fs::create_directory(dir + "/folder.onx");
  EXPECT_THROW(doc.SaveToFile(dir + "/folder.onx"), EXMLDocError);
  EXPECT_THROW(doc.SaveToFile(""), EXMLDocError);
  if (::geteuid() != 0) {  // permissions do not stop root
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(doc.SaveToFile(path), EXMLDocError);
    fs::permissions(dir, fs::perms::owner_all);
  }
  EXPECT_EQ(ReadBytes(path), "old content");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename() != "folder.onx" ? 1 : 0;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";

  // A successful save replaces the file and keeps its mode.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  doc.SaveToFile(path);
  EXPECT_EQ(ReadBytes(path).size(), 64 * 1024 + 21u);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

namespace {

// A document to save, and whether the save must succeed.
struct SaveCase {
  const char* name;
  std::function<void(TXMLDocument&)> build;
  bool saves;
};

const std::string& LongestText() {
  static const std::string longest(MaxXMLTextLength, 'x');
  return longest;
}

const std::vector<SaveCase>& SaveCases() {
  static const std::vector<SaveCase> cases = {
      {"longest text", [](TXMLDocument& d) { d.AddChild("r")->AddChild("v")->SetText(LongestText()); }, true},
      {"text one byte longer", [](TXMLDocument& d) { d.AddChild("r")->AddChild("v")->SetText(LongestText() + "&"); }, false},
      {"two texts that read back as one",
       [](TXMLDocument& d) {
         IXMLNode r = d.AddChild("r");
         r->AppendChild(d.CreateNode(LongestText().substr(0, 6000000), ntText));
         r->AppendChild(d.CreateNode(LongestText().substr(0, 6000000), ntText));
       },
       false},
      {"long attribute", [](TXMLDocument& d) { d.AddChild("r")->SetAttribute("a", LongestText() + "x"); }, false},
      // The parser holds a whole start tag, comment or CDATA section at once, as written.
      {"attribute of the longest text", [](TXMLDocument& d) { d.AddChild("r")->SetAttribute("a", LongestText()); }, false},
      {"comment of the longest text", [](TXMLDocument& d) { d.AddChild("r")->AppendChild(d.CreateNode(LongestText(), ntComment)); }, false},
      {"CDATA of the longest text", [](TXMLDocument& d) { d.AddChild("r")->AppendChild(d.CreateNode(LongestText(), ntCData)); }, false},
      {"attribute whose escaped form passes the limit",
       [](TXMLDocument& d) { d.AddChild("r")->SetAttribute("a", std::string(MaxXMLTextLength / 6 + 1, '"')); }, false},
      {"two attributes that together pass the limit",
       [](TXMLDocument& d) {
         IXMLNode r = d.AddChild("r");
         r->SetAttribute("a", LongestText().substr(0, 6000000));
         r->SetAttribute("b", LongestText().substr(0, 6000000));
       },
       false},
      {"the longest start tag",
       [](TXMLDocument& d) { d.AddChild("r")->SetAttribute("a", LongestText().substr(0, MaxXMLMarkupLength - 9)); }, true},
      {"the longest comment beside the document element",
       [](TXMLDocument& d) {
         d.GetNode()->AppendChild(d.CreateNode(LongestText().substr(0, MaxXMLMarkupLength - 7), ntComment));
         d.AddChild("r");
       },
       true},
      {"text escaped past the limit", [](TXMLDocument& d) { d.AddChild("r")->SetText(std::string(MaxXMLTextLength / 5, '&')); }, true},
      {"long comment", [](TXMLDocument& d) { d.AddChild("r")->AppendChild(d.CreateNode(LongestText() + "x", ntComment)); }, false},
      {"long name", [](TXMLDocument& d) { d.AddChild(std::string(MaxXMLNameLength + 1, 'n')); }, false},
      {"too deep",
       [](TXMLDocument& d) {
         IXMLNode n = d.AddChild("a");
         for (int i = 1; i < MaxXMLNestingDepth + 1; ++i) n = n->AddChild("a");
       },
       false},
      {"NUL and control characters", [](TXMLDocument& d) { d.AddChild("r")->SetText(std::string("a\0b\x01\x1f" "c", 6)); }, true},
  };
  return cases;
}

// Each row is a test of its own: every row saves and loads megabytes, and apart they run side by
// side.
class XMLDocSaveRow : public ::testing::TestWithParam<size_t> {};

}  // namespace

// Whatever is saved loads again: what the loader would refuse is refused by the save, with the
// old file untouched; characters XML cannot hold (NUL among them) are dropped.
TEST_P(XMLDocSaveRow, EverySavedFileLoadsAgain) {
  const SaveCase& c = SaveCases()[GetParam()];
  SCOPED_TRACE(c.name);
  TempFolder folder("loadsagain");
  const std::string path = folder.Path + "/project.onx";
  WriteBytes(path, "old content");
  TXMLDocument doc;
  c.build(doc);
  // The string form refuses what the file save refuses: one rule for both.
  bool written = true;
  std::string xml;
  try {
    xml = doc.SaveToXML();
  } catch (const EXMLDocError&) {
    written = false;
  }
  EXPECT_EQ(written, c.saves);
  std::string message;
  try {
    doc.SaveToFile(path);
  } catch (const EXMLDocError& e) {
    message = e.Message;
  }
  if (!c.saves) {
    EXPECT_EQ(message.rfind("Cannot save file \"" + path + "\": ", 0), 0u) << message.substr(0, 300);
    EXPECT_TRUE(ReadBytes(path) == "old content") << "the old file was replaced";
    return;
  }
  ASSERT_EQ(message, "");
  TXMLDocument again;
  try {
    again.LoadFromFile(path);
  } catch (const EXMLDocError& e) {
    FAIL() << e.Message.substr(0, 300);
  }
  EXPECT_TRUE(again.SaveToXML() == xml) << "what loads again differs from what was saved";
}

INSTANTIATE_TEST_SUITE_P(XMLDocSave, XMLDocSaveRow, ::testing::Range<size_t>(0, SaveCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return TestName(SaveCases()[info.param].name); });

// A refused save says what is too long and where; a saved NUL is dropped.
TEST(XMLDocSave, EverySavedFileLoadsAgain) {
  TempFolder folder("loadsagain");
  const std::string path = folder.Path + "/project.onx";
  WriteBytes(path, "old content");
  TXMLDocument doc;
  doc.AddChild("r")->AddChild("SchemaA")->SetText(LongestText() + "x");
  try {
    doc.SaveToFile(path);
    ADD_FAILURE() << "saved";
  } catch (const EXMLDocError& e) {
    EXPECT_NE(e.Message.find("<SchemaA> is 10000001 bytes long; a file can hold at most 10000000"), std::string::npos)
        << e.Message;
  }
  EXPECT_TRUE(ReadBytes(path) == "old content") << "the old file was replaced";
  TXMLDocument nul;
  nul.AddChild("r")->SetText(std::string("a\0b", 3));
  EXPECT_EQ(nul.SaveToXML().find('\0'), std::string::npos);
}

TEST(XMLDocSave, WritesThroughLinksAndNeverOverReadOnlyFiles) {
  TempFolder dir("links");
  fs::create_directories(dir.Path + "/real");
  std::string target = dir.Path + "/real/project.onx", link = dir.Path + "/link.onx";
  WriteBytes(target, "old content");
  fs::create_symlink("real/project.onx", link);
  TXMLDocument doc;
  doc.AddChild("project");
  doc.SaveToFile(link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), doc.SaveToXML());
  EXPECT_EQ(doc.GetFileName(), link);

  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteBytes(dir.Path + "/kept", ReadBytes(target));
  doc.GetDocumentElement()->SetAttribute("changed", "1");
  for (const std::string& name : {target, link}) {
    try {
      doc.SaveToFile(name);
      ADD_FAILURE() << "saved over a read-only file through " << name;
    } catch (const EXMLDocError& e) {
      EXPECT_NE(e.Message.find("read-only"), std::string::npos) << e.Message;
    }
  }
  EXPECT_EQ(ReadBytes(target), ReadBytes(dir.Path + "/kept"));
  EXPECT_TRUE(fs::is_symlink(link));
}

// A document is read up to a limit, counted as read: a link to /proc/self/pagemap states a size
// of 0 and never ends; a sparse file states a size past the limit. Each is refused, naming the file.
TEST(XMLDocLoad, ReadingStopsAtTheFileSizeLimit) {
  TempFolder dir("huge");
  const std::string pagemap = dir.Path + "/pagemap.onx", sparse = dir.Path + "/sparse.onx";
  fs::create_symlink("/proc/self/pagemap", pagemap);
  WriteBytes(sparse, "<project/>");
  ASSERT_EQ(::truncate(sparse.c_str(), static_cast<off_t>(MaxXMLFileSize) + 1), 0);
  for (const std::string& f : {pagemap, sparse}) {
    SCOPED_TRACE(f);
    TXMLDocument doc;
    try {
      doc.LoadFromFile(f);
      ADD_FAILURE() << "loaded";
    } catch (const EXMLDocError& e) {
      EXPECT_EQ(e.Message, "Cannot read file \"" + f + "\": it is larger than " + std::to_string(MaxXMLFileSize) +
                               " bytes, more than a document may hold");
    }
    EXPECT_FALSE(doc.GetActive());
  }
}

// A new project is for the user alone (its passwords are enciphered with a key in the program);
// a project that is there keeps its mode, without set-user-ID and set-group-ID.
TEST(XMLDocSave, NewFilesAreForTheUserAlone) {
  TempFolder dir("modes");
  const mode_t oldMask = ::umask(022);
  struct { const char* Name; mode_t Before, After; } cases[] = {
      {"new.onx", 0, 0600}, {"shared.onx", 0644, 0644}, {"setid.onx", 06755, 0755}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.Path + "/" + c.Name;
    if (c.Before) {
      WriteBytes(path, "<old/>");
      ASSERT_EQ(::chmod(path.c_str(), c.Before), 0);
    }
    TXMLDocument doc;
    doc.AddChild("project");
    doc.SaveToFile(path);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.After);
  }
  ::umask(oldMask);
}

TEST(XMLDocLoad, NamedPipeIsRefusedAtOnce) {
  TempFolder dir("pipe");
  std::string pipe = dir.Path + "/project.onx";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  ::alarm(20);  // a wait on the pipe ends the test run instead of hanging it
  TXMLDocument doc;
  try {
    doc.LoadFromFile(pipe);
    ADD_FAILURE() << "loaded";
  } catch (const EXMLDocError& e) {
    EXPECT_NE(e.Message.find("named pipe"), std::string::npos) << e.Message;
  }
  ::alarm(0);
  EXPECT_FALSE(doc.GetActive());
}

namespace {

// " a0='v' a1='v' ..." for N attributes; Value is each one's value.
std::string ManyAttributes(size_t N, const std::string& Value = "'v'") {
  std::string S;
  for (size_t I = 0; I < N; ++I) S += " a" + std::to_string(I) + "=" + Value;
  return S;
}

// The text as UTF-16LE after a byte-order mark (ASCII text only).
std::string Utf16(const std::string& Text) {
  std::string S = "\xFF\xFE";
  for (char C : Text) {
    S += C;
    S += '\0';
  }
  return S;
}

}  // namespace

// A start tag with more attributes than a tag may hold is refused, the limit named, before the
// parser (which checks each attribute against all before it) reads it; the scaling table times
// the refusal at n and 10n attributes. The scan reads markup as the parser does: what only looks
// like a tag (in a comment, a CDATA section, a processing instruction or a value) counts for
// nothing, and a tag reached through an entity, the defaults a document type gives, or another
// encoding counts as the parser sees it.
TEST(XMLDocLoad, StartTagsWithTooManyAttributesAreRefused) {
  const std::string Decl = "<?xml version=\"1.0\"?>\n";
  const std::string Limit = std::to_string(MaxXMLAttributes);
  std::string Defaults = "<!DOCTYPE r [<!ATTLIST e";
  for (int I = 0; I < 10000; ++I) Defaults += " d" + std::to_string(I) + " CDATA 'x'";
  Defaults += ">]>\n";
  std::string Escaped;  // a general entity whose value is the tag, its '<' and quotes as references
  for (int I = 0; I < 10000; ++I) Escaped += " a" + std::to_string(I) + "=&#34;v&#34;";
  struct TCase {
    const char* Name;
    std::string Xml;
    bool Refused;
  };
  const TCase Cases[] = {
      {"10,000 attributes", Decl + "<r>\n<e" + ManyAttributes(10000) + "/></r>", true},
      {"40,000 attributes", Decl + "<r>\n<e" + ManyAttributes(40000) + "/></r>", true},
      {"40,000 on the document element", "<e" + ManyAttributes(40000) + "></e>", true},
      {"the limit itself", Decl + "<r>\n<e" + ManyAttributes(MaxXMLAttributes) + "/></r>", false},
      {"values holding > = and quotes", Decl + "<r><e" + ManyAttributes(10000, "'>=\"x a=\"1\">'") + "/></r>", true},
      {"10,000 as UTF-16", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r><e" + ManyAttributes(10000) + "/></r>"),
       true},
      {"40,000 as UTF-16", Utf16("<?xml version=\"1.0\"?>\n<r><e" + ManyAttributes(40000) + "/></r>"), true},
      {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\xE9<e" + ManyAttributes(10000) + "/></r>",
       true},
      {"defaults of the document type", Decl + Defaults + "<r><e/></r>", true},
      {"a tag inside an entity", Decl + "<!DOCTYPE r [<!ENTITY t '&#60;e" + Escaped + "/>'>]>\n<r>&t;</r>", true},
      {"inside a comment", Decl + "<r><!-- <e" + ManyAttributes(40000) + "/> --></r>", false},
      {"inside CDATA", Decl + "<r><![CDATA[<e" + ManyAttributes(40000) + "/>]]></r>", false},
      {"inside a processing instruction", Decl + "<r><?p <e" + ManyAttributes(40000) + "/> ?></r>", false},
      {"inside a value", Decl + "<r v='e" + ManyAttributes(40000, "\"v\"") + "/>'/>", false},
      {"1,000 namespaces in force and one more", Decl + [] {
         std::string S;
         for (int I = 0; I < 250; ++I)
           S += "<p:e xmlns:p='urn:p' xmlns:q" + std::to_string(I) + "='urn:q' xmlns:s" + std::to_string(I) +
                "='urn:s' xmlns:t" + std::to_string(I) + "='urn:t'>";
         S += "<p:e xmlns:z='urn:z'/>";
         for (int I = 0; I < 250; ++I) S += "</p:e>";
         return S;
       }(),
       true},
      {"10,000 namespaces one after another", Decl + "<r>" + [] {
         std::string S;
         for (int I = 0; I < 10000; ++I) S += "<p:e xmlns:p='urn:p'><p:f xmlns:p='urn:p'/></p:e>";
         return S;
       }() + "</r>",
       false},
      {"many tags of few", Decl + "<r>" + [] {
         std::string S;
         for (int I = 0; I < 10000; ++I) S += "<e" + ManyAttributes(4) + "/>";
         return S;
       }() + "</r>",
       false},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    TXMLDocument Doc;
    std::string Said;
    try {
      Doc.LoadFromXML(K.Xml, "hostile.xml");
    } catch (const EXMLDocError& E) {
      Said = E.Message;
    }
    if (K.Refused) {
      EXPECT_EQ(Said.rfind("XML error in \"hostile.xml\"", 0), 0u) << Said;
      EXPECT_NE(Said.find("more than " + Limit + " "), std::string::npos) << Said;
      EXPECT_FALSE(Doc.GetActive());
    } else {
      EXPECT_EQ(Said, "");
      EXPECT_TRUE(Doc.GetActive());
    }
  }
  // The line of the tag is named.
  TXMLDocument Doc;
  try {
    Doc.LoadFromXML(Decl + "<r>\n\n<e" + ManyAttributes(2000) + "/></r>", "three.xml");
    ADD_FAILURE() << "loaded";
  } catch (const EXMLDocError& E) {
    EXPECT_EQ(E.Message, "XML error in \"three.xml\", line 4: the start tag of <e> holds more than " + Limit +
                             " attributes, the most one start tag may hold");
  }
  // What cannot be loaded is not saved either.
  TXMLDocument Out;
  IXMLNode E = Out.AddChild("e");
  for (size_t I = 0; I <= MaxXMLAttributes; ++I) E->SetAttribute("a" + std::to_string(I), "v");
  EXPECT_THROW(Out.SaveToXML(), EXMLDocError);
}
