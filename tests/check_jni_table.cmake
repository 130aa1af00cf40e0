# Proves the fake JNIEnv's table check follows the jni.h it compiles against:
# unimplemented_entries.cpp compiles against this JDK's jni.h and against
# copies that add the entries newer JDKs add with their version macros, and
# fails against a copy whose table grew without one.
#   cmake -DCXX=<compiler> -DJNI_H=<jni.h> -DINCLUDES=<dirs> -DSOURCE=<unimplemented_entries.cpp>
#         -P check_jni_table.cmake

file(READ "${JNI_H}" jni_h)
string(FIND "${jni_h}" "struct JNINativeInterface_ {" table_at)
string(SUBSTRING "${jni_h}" ${table_at} -1 table_onwards)
string(FIND "${table_onwards}" "\n};" table_length)
math(EXPR table_end "${table_at} + ${table_length}")
string(SUBSTRING "${jni_h}" 0 ${table_end} before_end)
string(SUBSTRING "${jni_h}" ${table_end} -1 from_end)

set(virtual_thread "\n    jboolean (JNICALL *IsVirtualThread)(JNIEnv* env, jobject obj);")
set(utf_length_as_long "\n    jlong (JNICALL *GetStringUTFLengthAsLong)(JNIEnv* env, jstring str);")

# Each case: the entries appended to the table, the macros defined after it,
# and whether unimplemented_entries.cpp must compile.
set(cases as_installed)
set(as_installed_expected compiles)
set(macros_19 "#define JNI_VERSION_19 0x00130000\n")
set(entries_19 "${virtual_thread}")
if(jni_h MATCHES "JNI_VERSION_19")
    set(macros_19 "")
    set(entries_19 "")
else()
    list(APPEND cases jdk19)
    set(jdk19_entries "${entries_19}")
    set(jdk19_macros "${macros_19}")
    set(jdk19_expected compiles)
endif()
if(NOT jni_h MATCHES "JNI_VERSION_24")
    list(APPEND cases jdk24)
    set(jdk24_entries "${entries_19}${utf_length_as_long}")
    set(jdk24_macros "${macros_19}#define JNI_VERSION_24 0x00180000\n")
    set(jdk24_expected compiles)
endif()
list(APPEND cases unannounced_entry)
set(unannounced_entry_entries "\n    void* (JNICALL *NotInTheList)(JNIEnv* env);")
set(unannounced_entry_expected fails)

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(include_options)
foreach(dir IN LISTS INCLUDES)
    list(APPEND include_options "-I${dir}")
endforeach()

set(problems)
foreach(case IN LISTS cases)
    file(WRITE "${scratch}/${case}/jni.h" "${before_end}${${case}_entries}${from_end}\n${${case}_macros}")
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only "-I${scratch}/${case}" ${include_options} ${SOURCE}
        RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(${case}_expected STREQUAL "compiles" AND failed)
        list(APPEND problems "${case}: does not compile:\n${output}")
    elseif(${case}_expected STREQUAL "fails" AND NOT output MATCHES "function table differs")
        list(APPEND problems "${case}: the table check did not catch the extra entry:\n${output}")
    endif()
endforeach()
file(REMOVE_RECURSE "${scratch}")

if(problems)
    list(JOIN problems "\n" report)
    message(FATAL_ERROR "${report}")
endif()
message(STATUS "the table check follows jni.h: ${cases}")
