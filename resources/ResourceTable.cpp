/*
 * Scans the table linearly; the result points into it, not a copy.
 */
#include "resources/ResourceTable.h"

const BitmapResource* findBitmapResource(int id)
{
    for (const BitmapResource& resource : kBitmapResources) {
        if (resource.id == id)
            return &resource;
    }
    return nullptr;
}
