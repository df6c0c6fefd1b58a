#pragma once

namespace sk {

// The rules a run is replayed under. Raise it whenever a change would make an existing run
// replay to other results (another round's score, length or ending); tests/runs pins it to
// what the committed tours replay to. A change of screens or sound alone does not raise it.
inline constexpr int kRulesVersion = 1;

}  // namespace sk
