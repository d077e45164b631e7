#pragma once
// The HTML pieces of the server's public web pages: escaping of every value written into a
// page, the frame every page shares (head, one stylesheet, body) and that stylesheet. Pure
// functions of their arguments; used by WebPages on any worker thread.
//
// Pages carry no script and load nothing but the stylesheet from this server, so they work
// on a LAN without outside access and under a Content-Security-Policy without inline code.

#include <string>
#include <string_view>

namespace hoofserver {

// Appends `text` with &, <, >, " and ' written as entities: safe in element content and
// in quoted attribute values. Other bytes (Chinese included) are copied as they are.
void appendEscaped(std::string& out, std::string_view text);
std::string htmlEscape(std::string_view text);

// The path the stylesheet is served at, and its text.
inline constexpr const char* kStyleSheetPath = "/web/style.css";
const std::string& styleSheet();

// "<!DOCTYPE html>..." up to and including the opening of <main>, with the escaped title.
std::string pageHead(std::string_view title);
// Closes <main> and the document.
std::string pageTail();

}  // namespace hoofserver
