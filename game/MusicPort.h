// The game shell's two contacts with the background music: started once
// during start-up, stopped once at shutdown.
#pragma once

namespace vornexa {

class MusicPort {
public:
    virtual ~MusicPort() = default;
    virtual void StartMusic() = 0;
    virtual void StopMusic() = 0;
};

}  // namespace vornexa
