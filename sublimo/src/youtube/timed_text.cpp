// The timed-text parser: expat reads the document as UTF-8 whatever it
// declares, and each child of the root with leading text becomes an entry.
#include "youtube/timed_text.hpp"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "text/character_references.hpp"
#include "text/number.hpp"

namespace sublimo::detail {

namespace {

struct XmlParserDeleter {
  void operator()(XML_Parser parser) const noexcept { XML_ParserFree(parser); }
};
using XmlParserPtr =
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, XmlParserDeleter>;

std::string position_text(XML_Parser parser) {
  // expat counts columns from 0; people count them from 1.
  return "(line " + std::to_string(XML_GetCurrentLineNumber(parser)) +
         ", column " + std::to_string(XML_GetCurrentColumnNumber(parser) + 1) +
         ")";
}

// Walks one document with expat and turns the root's children into entries.
// Only the first failure counts; a failure found in a child is held back
// until the whole document has proved well-formed, so that an XML error
// anywhere wins, as when the document is read before any child is looked
// at.
class DocumentReader {
 public:
  explicit DocumentReader(const TranscriptParser& owner) : _owner(owner) {}

  std::vector<TranscriptEntry> read(std::string_view document) {
    XmlParserPtr parser(XML_ParserCreate("UTF-8"));
    if (!parser) throw std::bad_alloc();
    _parser = parser.get();
    // Nothing is read from outside the document: no external DTD subset or
    // parameter entities, and a reference to an external entity fails the
    // parse rather than vanish from the text. Entity expansion stays within
    // expat's own limits against amplification ("billion laughs").
    if (!XML_SetParamEntityParsing(_parser, XML_PARAM_ENTITY_PARSING_NEVER)) {
      throw std::logic_error("cannot configure the timed-text reader");
    }
    XML_SetUserData(_parser, this);
    XML_SetElementHandler(_parser, &DocumentReader::on_start,
                          &DocumentReader::on_end);
    XML_SetCharacterDataHandler(_parser, &DocumentReader::on_text);
    XML_SetSkippedEntityHandler(_parser, &DocumentReader::on_skipped_entity);
    XML_SetExternalEntityRefHandler(_parser,
                                    &DocumentReader::on_external_entity);

    // expat takes the length as an int, so a huge text goes in pieces.
    constexpr std::size_t PIECE = INT_MAX / 2;
    bool done = false;
    while (!done) {
      const std::size_t size = std::min(document.size(), PIECE);
      done = size == document.size();
      if (XML_Parse(_parser, document.data(), static_cast<int>(size),
                    done ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
        throw_parse_failure();
      }
      document.remove_prefix(size);
    }
    if (_failure) std::rethrow_exception(_failure);
    return std::move(_entries);
  }

 private:
  // The callbacks run inside expat, so nothing may escape from them: an
  // unexpected failure (no memory) stops the parser and is thrown later.
  template <typename Action>
  static void guarded(void* self, Action action) noexcept {
    auto* reader = static_cast<DocumentReader*>(self);
    try {
      action(*reader);
    } catch (...) {
      reader->_fatal = std::current_exception();
      XML_StopParser(reader->_parser, XML_FALSE);
    }
  }
  static void XMLCALL on_start(void* self, const XML_Char* /*name*/,
                               const XML_Char** attributes) {
    guarded(self, [&](DocumentReader& r) { r.start_element(attributes); });
  }
  static void XMLCALL on_end(void* self, const XML_Char* /*name*/) {
    guarded(self, [](DocumentReader& r) { r.end_element(); });
  }
  static void XMLCALL on_text(void* self, const XML_Char* text, int length) {
    guarded(self, [&](DocumentReader& r) { r.text(text, length); });
  }
  static void XMLCALL on_skipped_entity(void* self, const XML_Char* /*name*/,
                                        int /*is_parameter_entity*/) {
    guarded(self, [](DocumentReader& r) { r.skipped_entity(); });
  }

  static int XMLCALL on_external_entity(XML_Parser, const XML_Char*,
                                        const XML_Char*, const XML_Char*,
                                        const XML_Char*) {
    return XML_STATUS_ERROR;
  }

  void start_element(const XML_Char** attributes) {
    ++_depth;
    if (_depth == 3) {
      _text_open = false;  // the leading text ends at the first grandchild
      return;
    }
    if (_depth != 2) return;
    ++_child_number;
    _text.clear();
    _has_text = false;
    _text_open = true;
    _has_start = _has_dur = false;
    for (const XML_Char** a = attributes; *a; a += 2) {
      if (std::strcmp(a[0], "start") == 0) {
        _start.assign(a[1]);
        _has_start = true;
      } else if (std::strcmp(a[0], "dur") == 0) {
        _dur.assign(a[1]);
        _has_dur = true;
      }
    }
  }

  void end_element() {
    if (_depth == 2) {
      _text_open = false;
      if (_has_text && !_failure) add_entry();
    }
    --_depth;
  }

  void text(const XML_Char* text, int length) {
    if (_depth == 2 && _text_open && length > 0) {
      _text.append(text, static_cast<std::size_t>(length));
      _has_text = true;
    }
  }

  // expat skips a reference to an entity it has no declaration of when the
  // document has an external subset it was told not to read; that entity is
  // as undefined as any other.
  void skipped_entity() {
    _own_error = "undefined entity " + position_text(_parser);
    XML_StopParser(_parser, XML_FALSE);
  }

  // A failure of one entry is held back, see above.
  void add_entry() {
    try {
      if (!_has_start) {
        throw MissingAttributeError("timed-text element " +
                                    std::to_string(_child_number) +
                                    " has no attribute 'start'");
      }
      TranscriptEntry entry{_owner.remove_markup(unescape(_text)),
                            read_double(_start),
                            read_double(_has_dur ? std::string_view(_dur)
                                                 : std::string_view("0.0"))};
      _entries.push_back(std::move(entry));
    } catch (...) {
      _failure = std::current_exception();
    }
  }

  [[noreturn]] void throw_parse_failure() {
    if (_fatal) std::rethrow_exception(_fatal);
    if (!_own_error.empty()) {
      throw XmlError("malformed timed-text document: " + _own_error);
    }
    throw XmlError(std::string("malformed timed-text document: ") +
                   XML_ErrorString(XML_GetErrorCode(_parser)) + " " +
                   position_text(_parser));
  }

  const TranscriptParser& _owner;
  XML_Parser _parser = nullptr;
  int _depth = 0;  // 1 inside the root, 2 inside one of its children
  std::size_t _child_number = 0;
  bool _text_open = false;
  bool _has_text = false;
  bool _has_start = false;
  bool _has_dur = false;
  std::string _text;
  std::string _start;
  std::string _dur;
  std::vector<TranscriptEntry> _entries;
  std::exception_ptr _failure;  // the first failure of an entry
  std::exception_ptr _fatal;    // a failure that stopped the parser
  std::string _own_error;
};

}  // namespace

TranscriptParser::TranscriptParser(bool preserve_formatting)
    : _html_regex(_get_html_regex(preserve_formatting)) {}

Regex TranscriptParser::_get_html_regex(bool preserve_formatting) {
  if (!preserve_formatting) return Regex("<[^>]*>", Regex::CASELESS);
  std::string names;
  for (const std::string_view tag : FORMATTING_TAGS) {
    if (!names.empty()) names += '|';
    names += tag;
  }
  return Regex("<\\/?(?!\\/?(" + names + ")\\b).*?\\b>", Regex::CASELESS);
}

std::string TranscriptParser::remove_markup(std::string_view text) const {
  // Both patterns start with "<", and most caption lines hold none.
  if (text.find('<') == std::string_view::npos) return std::string(text);
  return _html_regex.replace_all(text, "");
}

std::vector<TranscriptEntry> TranscriptParser::parse(
    std::string_view plain_data) const {
  return DocumentReader(*this).read(plain_data);
}

}  // namespace sublimo::detail
