#pragma once
// vosk-played: who has played today, from the played-today list, and taking one player off
// it so that player may pass the gate again before the next reset. Each works under the
// list's lock, as the gates and the reset do, so it never sees half a line nor loses one.
#include <string>
#include <string_view>

namespace played {

constexpr int Succeeded = 0;
constexpr int Failed = 1;

// Makes `directory` (a path of this system) the one whose list the commands use. Failed,
// after a message, when it is no directory or lies outside every DOS drive.
int UseDirectory(const std::string& directory);

// Writes today's players, one a line in list order, and their count (only the count when
// `quiet`).
int ListPlayers(bool quiet);

// Takes every entry of `identity` off today's list, each other entry left byte for byte as
// it was; Failed, with nothing changed, when the identity is not on it.
int ForgetPlayer(std::string_view identity);

// An identity as a line of the terminal shows it: each byte below 32, and 127, as \xNN,
// so that no entry runs onto two lines or sends the terminal a control sequence.
std::string Shown(std::string_view identity);

}  // namespace played
