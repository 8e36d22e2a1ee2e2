#include "analysis/phone_scan.h"

#include <functional>

namespace vexlo::scan {

namespace {

bool is_phone_char(char32_t c) // [\d\s().-]
{
    return is_digit(c) || is_space(c) || c == '(' || c == ')' || c == '.' || c == '-';
}

// Calls `found` with each match until it returns true.
void for_each_match(Text s, const std::function<bool(std::size_t, std::size_t)>& found)
{
    const std::size_t n = s.size();
    // The run of [\d\s().-] that a start reads is shared by every start inside it: remember its end and its
    // last digit.
    std::size_t run_from = npos, run_end = 0, run_last_digit = npos;
    std::size_t i = 0;
    while (i < n) {
        // Only a '+' or a digit can start a match: skip the rest in a tight loop.
        s.visit([&](const auto* chars) {
            while (i < n && chars[i] != '+' && !is_digit(chars[i]))
                ++i;
        });
        if (i == n)
            break;
        const std::size_t first_digit = s[i] == '+' ? i + 1 : i;
        if (first_digit >= n || !is_digit(s[first_digit]) || (i > 0 && is_digit(s[i - 1]))) {
            ++i;
            continue;
        }
        const std::size_t from = first_digit + 1;
        if (run_from == npos || from < run_from || from > run_end) {
            run_from = from;
            run_end = from;
            run_last_digit = npos;
            while (run_end < n && is_phone_char(s[run_end])) {
                if (is_digit(s[run_end]))
                    run_last_digit = run_end;
                ++run_end;
            }
        }
        // Greedy {5,} then \d(?!\d): the last digit of the run, if at least five characters precede it. The last
        // digit is never followed by another one.
        if (run_last_digit == npos || run_last_digit < first_digit + 6) {
            ++i;
            continue;
        }
        if (found(i, run_last_digit + 1))
            return;
        i = run_last_digit + 1;
    }
}

} // namespace

std::vector<std::pair<std::size_t, std::size_t>> phone_matches(Text s)
{
    std::vector<std::pair<std::size_t, std::size_t>> result;
    for_each_match(s, [&result](std::size_t begin, std::size_t end) {
        result.emplace_back(begin, end);
        return false;
    });
    return result;
}

bool has_phone_number(Text s)
{
    bool phone = false;
    for_each_match(s, [&](std::size_t begin, std::size_t end) {
        std::size_t digits = 0;
        for (std::size_t i = begin; i < end; ++i)
            digits += is_digit(s[i]) ? 1 : 0;
        phone = digits >= 7 && digits <= 15;
        return phone;
    });
    return phone;
}

bool has_postal_code(Text s)
{
    std::size_t run = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && is_digit(s[i])) {
            ++run;
            continue;
        }
        if (run == 6)
            return true;
        run = 0;
    }
    return false;
}

} // namespace vexlo::scan
