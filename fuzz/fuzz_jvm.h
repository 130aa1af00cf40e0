// The fake JNIEnv the fuzz targets convert through, kept for the whole run.
#pragma once

#include <jni.h>

#include <string>

#include "fake_jni.h"
#include "finding.h"

namespace velmora_fuzz {

velmora_fake_jni::FakeJvm& fuzzJvm();
JNIEnv* fuzzEnv();

// The characters of a string a conversion made, which must not be null and
// must leave no exception pending; its local reference is deleted.
std::u16string charactersOf(jstring made);

}  // namespace velmora_fuzz
