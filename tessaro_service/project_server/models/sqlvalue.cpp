#include "sqlvalue.h"

#include <cmath>
#include <cstdlib>

namespace tessaro::models {

namespace {

template<class... F>
struct Overloaded : F...
{
    using F::operator()...;
};
template<class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

std::int64_t SqlValue::toInt() const
{
    return std::visit(Overloaded{[](std::monostate) -> std::int64_t { return 0; },
                                 [](std::int64_t v) { return v; },
                                 [](double v) -> std::int64_t {
                                     return std::isfinite(v)
                                                ? static_cast<std::int64_t>(std::llround(v))
                                                : 0;
                                 },
                                 [](const std::string &v) -> std::int64_t {
                                     char *end = nullptr;
                                     const long long parsed = std::strtoll(v.c_str(), &end, 10);
                                     return end && *end == '\0' && !v.empty() ? parsed : 0;
                                 },
                                 [](bool v) -> std::int64_t { return v ? 1 : 0; },
                                 [](const Timestamp &) -> std::int64_t { return 0; }},
                      m_value);
}

double SqlValue::toDouble() const
{
    return std::visit(Overloaded{[](std::monostate) { return 0.0; },
                                 [](std::int64_t v) { return static_cast<double>(v); },
                                 [](double v) { return v; },
                                 [](const std::string &v) {
                                     char *end = nullptr;
                                     const double parsed = std::strtod(v.c_str(), &end);
                                     return end && *end == '\0' && !v.empty() ? parsed : 0.0;
                                 },
                                 [](bool v) { return v ? 1.0 : 0.0; },
                                 [](const Timestamp &) { return 0.0; }},
                      m_value);
}

std::string SqlValue::toText() const
{
    return std::visit(Overloaded{[](std::monostate) { return std::string(); },
                                 [](std::int64_t v) { return std::to_string(v); },
                                 [](double v) {
                                     char buffer[32];
                                     std::snprintf(buffer, sizeof buffer, "%.17g", v);
                                     return std::string(buffer);
                                 },
                                 [](const std::string &v) { return v; },
                                 [](bool v) { return std::string(v ? "true" : "false"); },
                                 [](const Timestamp &v) { return v.toSqlText(); }},
                      m_value);
}

bool SqlValue::toBool() const
{
    return std::visit(Overloaded{[](std::monostate) { return false; },
                                 [](std::int64_t v) { return v != 0; },
                                 [](double v) { return v != 0.0; },
                                 [](const std::string &v) {
                                     return v == "1" || v == "t" || v == "true" || v == "TRUE"
                                            || v == "True";
                                 },
                                 [](bool v) { return v; }, [](const Timestamp &) { return false; }},
                      m_value);
}

Timestamp SqlValue::toTimestamp() const
{
    if (const auto *t = std::get_if<Timestamp>(&m_value))
        return *t;
    if (const auto *s = std::get_if<std::string>(&m_value))
        return Timestamp::parse(*s).value_or(Timestamp());
    return Timestamp();
}

} // namespace tessaro::models
