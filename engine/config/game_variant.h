// Which of the two games this process is. Set once at start-up by the program's
// entry (tests set it per case); every per-game rule reads it from here.
#pragma once

namespace krs {

enum class Game { Extended, Main };  // Selv_fun, Selvanor

inline Game& CurrentGameRef() {
    static Game game = Game::Extended;
    return game;
}
inline Game CurrentGame() { return CurrentGameRef(); }
inline void SetCurrentGame(Game game) { CurrentGameRef() = game; }
inline bool IsExtendedEdition() { return CurrentGame() == Game::Extended; }

// Tests: runs a scope as one game and restores the previous one.
class ScopedGame {
public:
    explicit ScopedGame(Game game) : m_previous(CurrentGame()) { SetCurrentGame(game); }
    ~ScopedGame() { SetCurrentGame(m_previous); }
    ScopedGame(const ScopedGame&) = delete;
    ScopedGame& operator=(const ScopedGame&) = delete;

private:
    Game m_previous;
};

}  // namespace krs
