#pragma once
#include "korva/erp/install.h"
#include "korva/erp/plant_database.h"
#include "korva/erp/schema.h"
