// Loading and saving a generated 10 MB project, beside libxml2's own parse of the same bytes.
// Our load (parse plus building the DOM) should stay within 3x of the raw parse. Both sides are
// warmed alike: freed memory stays in the heap and each side runs once before its timing, so
// neither pays the system for fresh pages in the loop.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/xml/XMLDoc.h"

namespace {

// A project of the usual shape: connections with values and attributes, reports, options,
// laid out one element per line with CR LF as the editor writes it.
const std::string& ProjectFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / ("quenlow-xml-bench-" + std::to_string(::getpid()) + ".onx")).string();
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<project>\r\n";
    for (int i = 0; s.size() < 10u * 1024 * 1024; ++i) {
      std::string n = std::to_string(i);
      s += "<Connections>\r\n<litem Active=\"true\" id=\"" + n + "\">\r\n<Connection1>\r\n";
      s += "<Server>server-" + n + ".example.org</Server>\r\n<Database>Sales &amp; Stock " + n + "</Database>\r\n";
      s += "<User>user" + n + "</User>\r\n<Password>cGFzc3dvcmQ=</Password>\r\n<Side>a</Side>\r\n";
      s += "<Offline>false</Offline>\r\n</Connection1>\r\n</litem>\r\n</Connections>\r\n";
      s += "<Reports>\r\n<Report Active=\"true\">\r\n<Name>Structure Details</Name>\r\n";
      s += "<OutputType>HTML</OutputType>\r\n<Filename>report-" + n + ".html</Filename>\r\n";
      s += "<Data>\r\n<RANDOMFILE>" + n + "</RANDOMFILE>\r\n</Data>\r\n</Report>\r\n</Reports>\r\n";
      s += "<Options>\r\n<Timeout>30</Timeout>\r\n<Comment>Zürich – Ünïcödé text</Comment>\r\n</Options>\r\n";
    }
    s += "</project>\r\n";
    std::ofstream(p, std::ios::binary) << s;
    // Removed at exit through a plain buffer: the static string may be gone by then.
    static char removeAtExit[4096];
    std::snprintf(removeAtExit, sizeof removeAtExit, "%s", p.c_str());
    std::atexit([] { std::remove(removeAtExit); });
    return p;
  }();
  return path;
}

std::string FileBytes() {
  std::ifstream in(ProjectFile(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RawParseMemory(benchmark::State& state) {
  std::string bytes = FileBytes();
  xmlFreeDoc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "project.onx", nullptr, XML_PARSE_NONET));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "project.onx", nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void RawParseFile(benchmark::State& state) {
  xmlFreeDoc(xmlReadFile(ProjectFile().c_str(), nullptr, XML_PARSE_NONET));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadFile(ProjectFile().c_str(), nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}

void LoadFromFile(benchmark::State& state) {
  TXMLDocument().LoadFromFile(ProjectFile());
  for (auto _ : state) {
    TXMLDocument doc;
    doc.LoadFromFile(ProjectFile());
    benchmark::DoNotOptimize(doc.GetDocumentElement());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(ProjectFile())));
}

void SaveToFile(benchmark::State& state) {
  TXMLDocument doc;
  doc.LoadFromFile(ProjectFile());
  std::string target = ProjectFile() + ".saved";
  doc.SaveToFile(target);
  for (auto _ : state) doc.SaveToFile(target);
  std::filesystem::remove(target);
}

}  // namespace

[[maybe_unused]] static const bool HeapKept = [] {
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

BENCHMARK(RawParseMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(RawParseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveToFile)->Unit(benchmark::kMillisecond);
