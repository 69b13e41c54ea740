/*
 * Settles on one path for the template file, stopping at the first source that gives one. The
 * overload for a context only gathers the inputs; the other does the choosing and turns to the
 * disk last.
 */
#include "ResourceFile.h"

#include <cstdlib>
#include <system_error>

#include "Context.h"
#include "core/ProgramFile.h"

namespace tb {

Result<std::filesystem::path> findResourceFile(const std::filesystem::path& configured,
                                               const char* environment,
                                               const std::filesystem::path& executable) {
    // A file named here or by the environment is returned unchecked, so a wrong name does not fall
    // back to the copy beside the program.
    if (!configured.empty())
        return configured;
    if (environment != nullptr && *environment != '\0')
        return std::filesystem::path(environment);
    if (executable.empty()) {
        return Failure{"the program cannot tell where it is, so it cannot find " TB_RESOURCE_NAME};
    }
    const std::filesystem::path folder = executable.parent_path();
    const std::filesystem::path candidates[] = {
        folder / TB_RESOURCE_NAME,
        (folder / TB_INSTALLED_RESOURCE_FOLDER / TB_RESOURCE_NAME).lexically_normal(),
    };
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        // With an error code, exists returns false instead of throwing, so a folder that cannot be
        // examined counts as having no file.
        if (std::filesystem::exists(candidate, error))
            return candidate;
    }
    return Failure{"no " TB_RESOURCE_NAME " beside the program or in " + candidates[1].string() +
                   " (TOOLBOX_RESOURCES may name the file)"};
}

Result<std::filesystem::path> findResourceFile(const Context& c) {
    return findResourceFile(c.resourceFile(), std::getenv("TOOLBOX_RESOURCES"), runningProgram());
}

}  // namespace tb
