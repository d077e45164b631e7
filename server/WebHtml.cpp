/*
 * Builds the text that surrounds and fills the server's HTML pages. pageHead() leaves the main
 * element open, the caller appends its content, and pageTail() closes it, so the two belong
 * together in that order. Values go through appendEscaped(), which writes straight into the
 * caller's string; htmlEscape() does the same into a new one. The one piece of lasting state is
 * the stylesheet text, made on first use and constant afterwards.
 */
#include "WebHtml.h"

namespace hoofserver {
namespace {

// The game's palette: the sky-to-meadow background, the cream panel with its brown frame,
// gold rows for the first three places and the teal of the rank numbers.
constexpr const char* kStyleSheet = R"css(:root {
  --sky: #7ec8fa; --meadow: #a2dc8c; --cream: #fff6e0; --frame: #c8873c;
  --frame-dark: #6e4420; --gold-row: #ffe49e; --gold-edge: #d39b2c; --row: #fff1d6;
  --row-edge: #d7b88c; --teal: #10968f; --ink: #5a3513; --blue: #2d7fd3;
}
* { box-sizing: border-box; }
html { background: var(--sky); }
body {
  margin: 0; min-height: 100vh; color: var(--ink);
  font: 16px/1.45 system-ui, "Noto Sans CJK SC", "WenQuanYi Micro Hei", "Microsoft YaHei",
        sans-serif;
  background: linear-gradient(180deg, var(--sky) 0%, #c2e7fd 50%, var(--meadow) 100%) fixed;
}
main {
  max-width: 640px; margin: 16px auto; padding: 16px 14px 18px;
  background: var(--cream); border: 4px solid var(--frame); border-radius: 18px;
  box-shadow: 0 0 0 2px var(--frame-dark), 0 6px 18px rgba(60, 40, 10, .25);
}
@media (max-width: 480px) {
  main { margin: 10px 8px; padding: 12px 8px 14px; }
  td.level, th.level { width: 4.5em; }
}
h1 { margin: 0 0 4px; text-align: center; font-size: 28px; overflow-wrap: anywhere; }
h1.title { letter-spacing: 4px; }
.note { margin: 0 0 12px; text-align: center; font-size: 13px; color: #8a6a45; }
.note span { white-space: nowrap; }
table { width: 100%; border-collapse: separate; border-spacing: 0 6px; }
th { font-size: 13px; font-weight: normal; color: #8a6a45; padding: 0 6px; text-align: left; }
td { padding: 8px 6px; background: var(--row); border-top: 2px solid var(--row-edge);
     border-bottom: 2px solid var(--row-edge); }
td:first-child { border-left: 2px solid var(--row-edge); border-radius: 12px 0 0 12px; }
td:last-child { border-right: 2px solid var(--row-edge); border-radius: 0 12px 12px 0; }
tr.top td { background: var(--gold-row); border-color: var(--gold-edge); }
.rank { width: 3.2em; text-align: center; font-weight: bold; font-size: 20px; color: var(--teal); }
th.rank { font-size: 13px; color: #8a6a45; font-weight: normal; }
.num { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
td.level, th.level { width: 5.5em; text-align: center; }
td.name { overflow-wrap: anywhere; }
.medal { display: inline-block; width: 1.7em; height: 1.7em; line-height: 1.7em;
         border-radius: 50%; color: #fff; font-size: 17px; text-shadow: 0 1px 1px rgba(0,0,0,.35); }
.m1 { background: #f2b51c; box-shadow: inset 0 -3px 0 #c98a07; }
.m2 { background: #b5bac4; box-shadow: inset 0 -3px 0 #868b95; }
.m3 { background: #cf7f4c; box-shadow: inset 0 -3px 0 #9c5429; }
a { color: var(--blue); }
td.name a { color: var(--ink); text-decoration: none; font-weight: bold; }
td.name a:hover, td.name a:focus { text-decoration: underline; }
.empty { text-align: center; padding: 24px 0; }
nav { display: flex; justify-content: space-between; align-items: center; margin-top: 10px; }
nav a, nav span.off, .back a {
  display: inline-block; min-width: 6em; padding: 6px 12px; text-align: center;
  border-radius: 14px; color: #fff; text-decoration: none; font-weight: bold;
  background: var(--blue); box-shadow: inset 0 -3px 0 #1b5a9c;
}
nav span.off { visibility: hidden; }
dl.card { display: grid; grid-template-columns: auto 1fr; gap: 8px 16px; margin: 12px 0;
          padding: 14px 16px; background: var(--row); border: 2px solid var(--row-edge);
          border-radius: 12px; }
dl.card dt { color: #8a6a45; }
dl.card dd { margin: 0; font-weight: bold; text-align: right; }
.back { text-align: center; margin: 14px 0 0; }
)css";

}  // namespace

// Working byte by byte is right for UTF-8: the bytes of a multi-byte character all have the high
// bit set, so none can be mistaken for one of the five ASCII characters replaced here. Text must
// pass through once only, since a second pass would turn &lt; into &amp;lt; and the reader would
// see the entity itself.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            // The numeric form is used because HTML 4 does not define &apos;, while &#39; is
            // understood everywhere.
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

std::string htmlEscape(std::string_view text) {
    std::string out;
    // This is a lower bound: a replaced character grows to between four and six bytes, so the
    // string may still reallocate.
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

const std::string& styleSheet() {
    // C++ initialises a local static once even when several threads arrive together. The returned
    // reference stays valid until the process exits, so callers need no copy.
    static const std::string text = kStyleSheet;
    return text;
}

std::string pageHead(std::string_view title) {
    // The charset comes before the title, so a browser knows the encoding before it meets the
    // first non-ASCII text.
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    // A player's nickname arrives here as the title of the player page. Unescaped, one that held a
    // closing title tag would end the element and turn the rest into markup.
    appendEscaped(out, title);
    out += " · Hoof Charge</title>\n<link rel=\"stylesheet\" href=\"";
    // The same constant is compared with the request path in WebPages, so the link and the route
    // cannot drift apart.
    out += kStyleSheetPath;
    out += "\">\n</head>\n<body>\n<main>\n";
    return out;
}

std::string pageTail() {
    return "</main>\n</body>\n</html>\n";
}

}  // namespace hoofserver
