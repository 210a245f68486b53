/*
 * Adds the bundle handler's factory, then describes forms, download handlers and requests to the
 * type registry it is given.
 */
#include "engine/web/RegisterWebTypes.h"

#include "engine/web/DownloadHandler.h"
#include "engine/web/DownloadHandlerBundle.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"

namespace Tessel {

void RegisterWebTypes(TypeRegistry& types) {
    DownloadHandlerBundle::Register();
    DescribeWebForm(types);
    DescribeDownloadHandlers(types);
    DescribeWebRequest(types);
}

}  // namespace Tessel
