// The record of solved levels. Placeholder until the progress file lands: nothing is recorded.
#include "sauvegarde.hpp"

namespace sauvegarde {

std::list<std::string> levelList;

void init() {
    levelList.clear();
}
bool isTerminated(std::string) {
    return false;
}
void terminate(std::string) {}

} // namespace sauvegarde
