// A newsletter's style sheet of about 200 KB through the CSS sanitiser: media queries, class rules
// with backgrounds, fonts and inline images, as mailing tools write them. Prints the best of the
// runs in milliseconds and the output's size. Run by hand from a release build folder:
//   bench_css_sanitizer
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/bench/bench_registry.hpp"
#include "ui/renderer/css_sanitizer.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo::bench_css_sanitizer {
namespace {

std::string newsletterSheet(std::size_t bytes) {
    std::string css = "body{margin:0;padding:0;-webkit-text-size-adjust:100%}table{border-collapse:collapse}";
    for (std::size_t i = 0; css.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        css += ".col-" + n + " td.cell-" + n + " > a:hover, .btn-" + n +
               "{font:14px/1.4 'Helvetica Neue',Arial,sans-serif;color:#1a2b3c !important;"
               "background:#fff url(cid:bg" + n + "@news) no-repeat center/cover;"
               "padding:8px 12px;border-radius:4px;width:calc(100% - 24px)}\n"
               "/* block " + n + " */\n"
               "@media only screen and (max-width:600px){.col-" + n +
               "{width:100% !important;display:block}.hide-" + n + "{display:none;max-height:0}}\n"
               "a.link-" + n + "{text-decoration:none;transition:color .2s;background-image:"
               "image-set(\"https://img.example.com/" + n + ".png\" 1x,\"https://img.example.com/" + n +
               "@2x.png\" 2x)}\n";
    }
    return css;
}

int run() {
    const std::string css = newsletterSheet(200'000);
    double best = 0;
    std::size_t size = 0;
    for (int run = 0; run < 20; ++run) {
        const CSSSanitizer sanitizer(std::make_shared<ResourceResolver>(RemoteContentPolicy::allowed, "m0"));
        const auto start = std::chrono::steady_clock::now();
        size = sanitizer.sanitize(css).size();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = run == 0 ? ms : std::min(best, ms);
    }
    std::printf("newsletter sheet %zu bytes: %.2f ms, output %zu bytes (budget 5 ms)\n", css.size(), best, size);
    return 0;
}

}  // namespace

int benchMain(int, char**) { return run(); }

const BenchRegistration kRegistration{"bench_css_sanitizer", benchMain};

}  // namespace velmo::bench_css_sanitizer
