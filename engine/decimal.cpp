#include "engine/decimal.hpp"

#include <locale>
#include <sstream>
#include <string>

namespace engine {

std::size_t parseDecimal(std::string_view w, double& value) {
    std::size_t i = 0, n = w.size();
    auto digits = [&] {
        std::size_t from = i;
        while (i < n && w[i] >= '0' && w[i] <= '9') ++i;
        return i - from;
    };
    if (i < n && w[i] == '-') ++i;
    std::size_t whole = digits(), fraction = 0;
    if (i < n && w[i] == '.') {
        std::size_t point = i++;
        fraction = digits();
        if (whole == 0 && fraction == 0) i = point;
    }
    if (whole + fraction == 0) return 0;
    if (i < n && (w[i] == 'e' || w[i] == 'E')) {
        std::size_t mark = i++;
        if (i < n && (w[i] == '+' || w[i] == '-')) ++i;
        if (digits() == 0) i = mark;  // "2e" is the number 2 followed by "e"
    }
    // The classic locale: a decimal point whatever the program's locale says.
    std::istringstream in{std::string(w.substr(0, i))};
    in.imbue(std::locale::classic());
    double v = 0;
    if (!(in >> v)) return 0;
    value = v;
    return i;
}

}  // namespace engine
