// For the tests of what the expansion writes: the sharing configurations,
// row k for copy k, as published with the tool's file format (entry 0 of
// row 0 unused), written out by hand rather than by the rule that makes
// them.
#pragma once

namespace sibexpand {

inline constexpr int sharingrows[17][4] = {{0, 0, 0, 0},
                                           {2, 4, 2, 4}, {2, 4, 1, 4}, {2, 4, 2, 3}, {2, 4, 1, 3},
                                           {1, 4, 2, 4}, {1, 4, 1, 4}, {1, 4, 2, 3}, {1, 4, 1, 3},
                                           {2, 3, 2, 4}, {2, 3, 1, 4}, {2, 3, 2, 3}, {2, 3, 1, 3},
                                           {1, 3, 2, 4}, {1, 3, 1, 4}, {1, 3, 2, 3}, {1, 3, 1, 3}};

}  // namespace sibexpand
