# The kit's Maven repository: each jar of the Java side as an artifact of
# the group net.quorvane.velmora in Maven's remote layout, under
# VELMORA_MAVEN_REPOSITORY, so that a game's build takes it from a file:
# repository as it takes any library. Every file has its .sha1 and .md5.

set(VELMORA_MAVEN_GROUP net.quorvane.velmora)
set(VELMORA_MAVEN_REPOSITORY ${CMAKE_BINARY_DIR}/maven)
string(REPLACE "." "/" VELMORA_MAVEN_GROUP_PATH ${VELMORA_MAVEN_GROUP})

# Lays out ARTIFACT, version PROJECT_VERSION, as target <name>: its pom
# (NAME, DESCRIPTION), the jar of target JAR, a sources jar of the Java
# folder FROM (with the sources the build wrote for it) and a javadoc jar, whose javadoc run fails on any report of
# -Xdoclint:DOCLINT. The target's property VELMORA_MAVEN_FOLDER holds the
# artifact's folder, relative to the repository.
function(velmora_maven_artifact name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ARTIFACT;JAR;FROM;NAME;DESCRIPTION;DOCLINT" "")
    get_target_property(jar ${arg_JAR} VELMORA_JAR)
    get_target_property(source_entries velmora_java_${arg_FROM} VELMORA_SOURCE_ENTRIES)
    get_target_property(sources velmora_java_${arg_FROM} VELMORA_SOURCES)
    set(stem ${CMAKE_CURRENT_BINARY_DIR}/${arg_ARTIFACT}-${PROJECT_VERSION})
    set(docs ${CMAKE_CURRENT_BINARY_DIR}/javadoc/${arg_ARTIFACT})

    add_custom_command(OUTPUT ${stem}-sources.jar
        COMMAND ${CMAKE_COMMAND} -E rm -f ${stem}-sources.jar
        COMMAND ${Java_JAR_EXECUTABLE} --create --file ${stem}-sources.jar ${source_entries}
        DEPENDS ${sources}
        COMMENT "Packing the sources of ${arg_ARTIFACT}"
        VERBATIM)
    add_custom_command(OUTPUT ${stem}-javadoc.jar
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${docs} ${stem}-javadoc.jar
        COMMAND ${Java_JAVADOC_EXECUTABLE} -quiet --release 17 -encoding UTF-8 -docencoding UTF-8 -charset UTF-8
                -notimestamp -Xdoclint:${arg_DOCLINT} -Werror -d ${docs} ${sources}
        COMMAND ${Java_JAR_EXECUTABLE} --create --file ${stem}-javadoc.jar -C ${docs} .
        DEPENDS ${sources}
        COMMENT "Writing the javadoc of ${arg_ARTIFACT}"
        VERBATIM)

    set(artifact ${arg_ARTIFACT})
    set(artifact_name ${arg_NAME})
    set(artifact_description ${arg_DESCRIPTION})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/maven_pom.xml.in ${stem}.pom @ONLY)

    set(folder ${VELMORA_MAVEN_GROUP_PATH}/${arg_ARTIFACT})
    set(metadata ${VELMORA_MAVEN_REPOSITORY}/${folder}/maven-metadata.xml)
    add_custom_command(OUTPUT ${metadata}
        COMMAND ${CMAKE_COMMAND} -DREPOSITORY=${VELMORA_MAVEN_REPOSITORY} -DGROUP=${VELMORA_MAVEN_GROUP}
                -DARTIFACT=${arg_ARTIFACT} -DVERSION=${PROJECT_VERSION} -DPOM=${stem}.pom -DJAR=${jar}
                -DSOURCES_JAR=${stem}-sources.jar -DJAVADOC_JAR=${stem}-javadoc.jar
                -P ${PROJECT_SOURCE_DIR}/cmake/lay_out_maven_artifact.cmake
        DEPENDS ${jar} ${stem}.pom ${stem}-sources.jar ${stem}-javadoc.jar
                ${PROJECT_SOURCE_DIR}/cmake/lay_out_maven_artifact.cmake
        COMMENT "Laying out ${VELMORA_MAVEN_GROUP}:${arg_ARTIFACT}:${PROJECT_VERSION} in ${VELMORA_MAVEN_REPOSITORY}"
        VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${metadata})
    add_dependencies(${name} ${arg_JAR})
    set_target_properties(${name} PROPERTIES VELMORA_MAVEN_FOLDER ${folder})
endfunction()
