// The engine's enumerations that data files name: the activity types under
// "Tomora_EActivityType" and the mini-game ids under "Tomora_EMiniGameID".
// Registering again returns the record of the first registration.
#pragma once
#include "GEBase/RflxAccess.h"
#include "Tomora/TomoraTypes.h"

// The binary choice type (10) has no name: data files cannot choose it.
RFLX_ENUM_REGISTRAR(Tomora_EActivityType, "Tomora_EActivityType", {"EACTS_INVALID", Tomora::EACTS_INVALID},
                    {"EACTS_GENARAL", Tomora::EACTS_GENARAL},
                    {"EACTS_NORMALACTIVITY", Tomora::EACTS_NORMALACTIVITY},
                    {"EACTS_SHAKEANDDRAG", Tomora::EACTS_SHAKEANDDRAG},
                    {"EACTS_ENDOFBOOK", Tomora::EACTS_ENDOFBOOK}, {"EACTS_MARKSMAN", Tomora::EACTS_MARKSMAN},
                    {"EACTS_CUTTHEROPE", Tomora::EACTS_CUTTHEROPE},
                    {"EACTS_DRAGANDDROP", Tomora::EACTS_DRAGANDDROP},
                    {"EACTS_WORDBUILD", Tomora::EACTS_WORDBUILD},
                    {"EACTS_LETTERTRACING", Tomora::EACTS_LETTERTRACING});
RFLX_ENUM_TYPE(Tomora::EActivityType, ENUM_Tomora_EActivityType);

RFLX_ENUM_REGISTRAR(Tomora_EMiniGameID, "Tomora_EMiniGameID", {"MGID_INVALID", Tomora::MGID_INVALID},
                    {"MGID_ONE", Tomora::MGID_ONE}, {"MGID_TWO", Tomora::MGID_TWO},
                    {"MGID_THREE", Tomora::MGID_THREE}, {"MGID_MAX", Tomora::MGID_MAX});
RFLX_ENUM_TYPE(Tomora::EMiniGameID, ENUM_Tomora_EMiniGameID);
