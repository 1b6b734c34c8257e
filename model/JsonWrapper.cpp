/*
 * Parses a document's text before the derived constructor runs, and sends refusal messages to the
 * alert target if there is one.
 */
#include "JsonWrapper.h"

#include "CatalogueJson.h"
#include "services/AlertBase.h"

JsonWrapper::JsonWrapper (std::string text, AlertBase* alertTarget)
    : json (parseJsonText (text)), alert (alertTarget)
{
}

void JsonWrapper::updateFromJson (std::string)
{
}

void reportRefusedRecord (AlertBase* target, const std::string& message)
{
    if (target != nullptr)
        target->showAlert (AlertType::JsonError, message);
}
