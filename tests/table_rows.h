// Rows of parameterised test tables name themselves. A row's name is its
// case's name in GoogleTest, and so in CTest, and it is how GoogleTest
// prints the row in a failure and in its list of tests: never the row's
// raw bytes, which hold pointers and padding and differ from run to run.
//
// A row is named by its `name` member; a table whose rows are named after
// other fields defines `case_name(const Row&)` next to the row. In the
// namespace of the rows:
//
//   using flinear::test_rows::row_name;
//   using flinear::test_rows::operator<<;
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, testing::Values(...), row_name);
#pragma once

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace flinear::test_rows {

template <class Row>
    requires requires(const Row& row) { std::string_view(row.name); }
std::string_view case_name(const Row& row) {
    return row.name;
}

template <class Row>
concept NamedRow = requires(const Row& row) {
    { case_name(row) } -> std::convertible_to<std::string_view>;
};

// The name generator of INSTANTIATE_TEST_SUITE_P.
inline constexpr auto row_name = [](const auto& param_info) { return std::string(case_name(param_info.param)); };

// The printer that GoogleTest finds beside the rows.
template <NamedRow Row>
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << std::string_view(case_name(row));
}

}  // namespace flinear::test_rows
