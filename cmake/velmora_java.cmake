# The JDK's tools and the helpers that build the Java side: class folders,
# jars and the options every JVM the project starts passes.

find_package(Java 17 REQUIRED COMPONENTS Runtime Development)

# From JDK 22 on, a JVM warns when code on the class path loads a JNI library
# without this, and a later JDK will refuse; JDK 17 to 21 accept the option
# and need nothing of it.
set(VELMORA_JVM_LAUNCH_OPTIONS)
if(Java_VERSION_MAJOR GREATER_EQUAL 22)
    list(APPEND VELMORA_JVM_LAUNCH_OPTIONS --enable-native-access=ALL-UNNAMED)
endif()

# Compiles every .java file under SOURCE_DIR (default: <folder> in the current
# source folder) and under GENERATED_DIR, a folder of sources the build wrote,
# into VELMORA_CLASSES_DIR/<folder>, as target velmora_java_<folder>, whose
# property VELMORA_SOURCE_ENTRIES holds the sources as jar takes them
# (-C <folder> <file>, each). USES names other folders compiled this way: their
# classes join the class path, and the target comes after theirs and
# recompiles when their sources change. Depending on their targets rather
# than on their outputs keeps Makefile generators from copying their compile
# rules into this target, where the copies would race.
function(velmora_java_classes folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE_DIR;GENERATED_DIR" "CLASSPATH;DEPENDS;USES")
    if(NOT arg_SOURCE_DIR)
        set(arg_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    endif()
    set(sources)
    set(source_entries)
    foreach(source_dir IN ITEMS ${arg_SOURCE_DIR} ${arg_GENERATED_DIR})
        file(GLOB_RECURSE relative_sources CONFIGURE_DEPENDS RELATIVE ${source_dir} ${source_dir}/*.java)
        foreach(relative_source IN LISTS relative_sources)
            list(APPEND sources ${source_dir}/${relative_source})
            list(APPEND source_entries -C ${source_dir} ${relative_source})
        endforeach()
    endforeach()
    set(output ${VELMORA_CLASSES_DIR}/${folder})
    set(classpath ${arg_CLASSPATH})
    set(depends ${arg_DEPENDS})
    set(used_targets)
    foreach(used IN LISTS arg_USES)
        get_target_property(used_classes velmora_java_${used} VELMORA_CLASSES)
        get_target_property(used_sources velmora_java_${used} VELMORA_SOURCES)
        list(APPEND classpath ${used_classes})
        list(APPEND depends ${used_sources})
        list(APPEND used_targets velmora_java_${used})
    endforeach()
    set(classpath_option)
    if(classpath)
        list(JOIN classpath ":" classpath)
        set(classpath_option -classpath ${classpath})
    endif()
    # javac refuses an empty source list; a folder without sources yields an empty class folder.
    if(sources)
        set(compile COMMAND ${Java_JAVAC_EXECUTABLE} --release 17 -encoding UTF-8 -Xlint:all -Werror
                            ${classpath_option} -d ${output} ${sources})
    else()
        set(compile COMMAND ${CMAKE_COMMAND} -E make_directory ${output})
    endif()
    add_custom_command(OUTPUT ${output}.stamp
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${output}
        ${compile}
        COMMAND ${CMAKE_COMMAND} -E touch ${output}.stamp
        DEPENDS ${sources} ${depends}
        COMMENT "Compiling the Java classes of ${folder}/"
        VERBATIM)
    add_custom_target(velmora_java_${folder} ALL DEPENDS ${output}.stamp)
    set_target_properties(velmora_java_${folder} PROPERTIES
        VELMORA_CLASSES ${output}
        VELMORA_SOURCE_ENTRIES "${source_entries}"
        VELMORA_SOURCES "${sources}")
    if(used_targets)
        add_dependencies(velmora_java_${folder} ${used_targets})
    endif()
endfunction()

# Packs the classes of velmora_java_<FROM> into OUTPUT, with their sources when
# WITH_SOURCES, and a manifest naming TITLE, the project's version, MODULE,
# the name the jar has as an automatic module on the module path, and MAIN,
# the class java -jar runs, when given; as target <name>, whose properties
# VELMORA_JAR and VELMORA_MODULE hold the jar's path and that name.
function(velmora_java_jar name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WITH_SOURCES" "OUTPUT;FROM;TITLE;MODULE;MAIN" "")
    get_target_property(classes velmora_java_${arg_FROM} VELMORA_CLASSES)
    get_target_property(source_entries velmora_java_${arg_FROM} VELMORA_SOURCE_ENTRIES)
    get_target_property(sources velmora_java_${arg_FROM} VELMORA_SOURCES)
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${name}.mf)
    set(main_class)
    if(arg_MAIN)
        set(main_class "Main-Class: ${arg_MAIN}\n")
    endif()
    file(WRITE ${manifest}.in
        "Implementation-Title: ${arg_TITLE}\nImplementation-Version: ${PROJECT_VERSION}\n"
        "Automatic-Module-Name: ${arg_MODULE}\n${main_class}")
    configure_file(${manifest}.in ${manifest} COPYONLY)
    set(with_sources)
    if(arg_WITH_SOURCES)
        set(with_sources ${source_entries})
    endif()
    add_custom_command(OUTPUT ${arg_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${arg_OUTPUT}
        COMMAND ${Java_JAR_EXECUTABLE} --create --file ${arg_OUTPUT} --manifest ${manifest}
                -C ${classes} . ${with_sources}
        DEPENDS ${sources} ${manifest}
        COMMENT "Packing ${arg_TITLE} into ${arg_OUTPUT}"
        VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${arg_OUTPUT})
    add_dependencies(${name} velmora_java_${arg_FROM})
    set_target_properties(${name} PROPERTIES VELMORA_JAR ${arg_OUTPUT} VELMORA_MODULE ${arg_MODULE})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/velmora_maven.cmake)

# Writes a /bin/sh launcher at <path> that starts the JVM with OPTIONS, the
# class path and MAIN, every word quoted for the shell, so that paths with
# spaces (or quotes) survive; the launcher's own arguments follow.
function(velmora_java_launcher path)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAIN" "OPTIONS;CLASSPATH")
    list(JOIN arg_CLASSPATH ":" classpath)
    set(command exec)
    foreach(word IN ITEMS ${Java_JAVA_EXECUTABLE} ${arg_OPTIONS} -classpath ${classpath} ${arg_MAIN})
        string(REPLACE "'" "'\\''" quoted "${word}")
        string(APPEND command " '${quoted}'")
    endforeach()
    file(GENERATE OUTPUT ${path}
        CONTENT "#!/bin/sh\n${command} \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
