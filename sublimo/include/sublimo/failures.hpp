// The failures beneath the retrieval family: the transport's (no
// connection, a stalled transfer, an answer too large), a missing libcurl,
// and an answer that does not read (XML, a missing attribute, a number,
// JSON). They pass through the library unwrapped, so that a caller tells
// them apart by type; each keeps the message it is thrown with.
#pragma once

#include <stdexcept>

namespace sublimo {

// A request that failed in transport (TLS, too many redirects, a transfer
// cut short, and the subclasses below). Its text names the method and the
// address, then gives curl's description: "cannot get
// https://www.youtube.com/loop: Maximum (30) redirects followed" ("cannot
// post ..." for a POST). The address is the one the failure happened at
// (after the redirects followed so far), percent-encoded.
class TransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No connection was made: the host's name did not resolve, nothing
// answered at its address ("cannot get https://www.youtube.com/watch?v=x:
// Failed to connect to 127.0.0.1 port 443 after 0 ms: Couldn't connect to
// server"), or the connection, a proxy's CONNECT or the TLS handshake took
// longer than the connect time (30 s); the proxy's as well.
class NoConnection : public TransportError {
 public:
  using TransportError::TransportError;
};

// A transfer that timed out: it moved less than a byte a second for too
// long ("... Operation too slow. Less than 1 bytes/sec transferred the last
// 30 seconds").
class TransferStalled : public TransportError {
 public:
  using TransportError::TransportError;
};

// An answer whose decoded body would grow past the library's limit (64 MiB);
// the transfer stops there. "cannot get https://www.youtube.com/watch?v=x:
// answer too large (more than 64 MiB)".
class AnswerTooLarge : public TransportError {
 public:
  using TransportError::TransportError;
};

// The failure to open libcurl at run time (Linux: libcurl.so.4 missing,
// unreadable or without a function the library calls): "cannot load
// libcurl.so.4: libcurl.so.4: cannot open shared object file: No such file
// or directory". Thrown by the first call that needs curl, and again by each
// later one while the library stays missing. Never thrown on Windows, where
// curl is linked in.
class CurlLibraryMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An answer that came whole but does not read as what was asked for: the
// base of the four below.
class UnreadableAnswer : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The failure of the XML reader: expat's text with the line and the column
// (both counted from 1), e.g.
//   malformed timed-text document: undefined entity (line 1, column 12)
class XmlError : public UnreadableAnswer {
 public:
  using UnreadableAnswer::UnreadableAnswer;
};

// A timed-text child with text that lacks the "start" attribute; the text
// names the child by its position among the root's children, counted from
// 1: timed-text element 3 has no attribute 'start'
class MissingAttributeError : public UnreadableAnswer {
 public:
  using UnreadableAnswer::UnreadableAnswer;
};

// A text that does not read as a number; its text quotes the whole value as
// given: could not convert string to float: '1,5'
class NumberFormatError : public UnreadableAnswer {
 public:
  using UnreadableAnswer::UnreadableAnswer;
};

// A page or an answer whose JSON does not read, or lacks what it must hold;
// the JSON reader's text: [json.exception.out_of_range.403] key
// 'captionTracks' not found
class JsonError : public UnreadableAnswer {
 public:
  using UnreadableAnswer::UnreadableAnswer;
};

}  // namespace sublimo
