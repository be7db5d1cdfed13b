<?xml version="1.0" encoding="UTF-8"?>
<!--
  The modeller's model XML to process XML.

  TransformationType "1": each state model holding activities or decisions becomes a process,
  named after its first activity diagram: activities and ordinary states become tasks, decisions
  decisions (the transitions that leave one become its choices, named after the transition or its
  event, with the share of cases the event's condition gives as "70%"), start and end states stops
  named "Stop" (told apart by their record numbers), transitions connectors, the swimlanes the
  tasks' lanes, and the state model's documentation an annotation.
  TransformationType "2": each use-case diagram becomes a process whose tasks are its use cases,
  each in the lane of an actor associated with it.
  Any other TransformationType gives the organisation without processes.

  SwimLaneType names what a lane becomes: "1" a role, "2" an organisation unit, "3" an application;
  the organisation lists each lane once under that kind.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>
  <xsl:param name="TransformationType" select="'1'"/>
  <xsl:param name="SwimLaneType" select="'1'"/>

  <!-- The shapes a transition or a diagram refers to, by identity. -->
  <xsl:key name="element" match="Activity | Decision | State | UseCase | Class" use="@OID"/>
  <xsl:key name="laneByName" match="SwimLane" use="@Name"/>
  <xsl:key name="actorByName" match="Class[@Type != '0']" use="@Name"/>
  <xsl:key name="taskByName" match="Activity | State[@Type = '0'] | UseCase" use="@Name"/>
  <xsl:key name="decisionByName" match="Decision" use="@Name"/>

  <xsl:variable name="activityModels" select="/Model/StateModels/StateModel[$TransformationType = '1'][Activities/Activity or Decisions/Decision]"/>
  <xsl:variable name="useCaseDiagrams" select="//UseCaseDiagram[$TransformationType = '2']"/>

  <!-- The lane names, each once: swimlanes of the exported state models, or actors of the use cases. -->
  <xsl:variable name="lanes" select="$activityModels/SwimLanes/SwimLane[@Name != ''][generate-id() = generate-id(key('laneByName', @Name)[1])]
                                     | //Class[$TransformationType = '2'][@Type != '0'][@Name != ''][generate-id() = generate-id(key('actorByName', @Name)[1])]"/>
  <xsl:variable name="tasks" select="$activityModels/Activities/Activity[generate-id() = generate-id(key('taskByName', @Name)[1])]
                                     | $activityModels/States/State[@Type = '0'][generate-id() = generate-id(key('taskByName', @Name)[1])]
                                     | //UseCase[$TransformationType = '2'][generate-id() = generate-id(key('taskByName', @Name)[1])]"/>
  <xsl:variable name="decisions" select="$activityModels/Decisions/Decision[generate-id() = generate-id(key('decisionByName', @Name)[1])]"/>

  <xsl:template match="/">
    <BRVL>
      <RepositoryData>
        <OrganizationData>
          <xsl:if test="/Model/@CodePage != '0'">
            <OrganizationInfo>
              <OrganizationName Name="{/Model/@FileName}"/>
              <OrganizationCodePage CodePage="{/Model/@CodePage}"/>
            </OrganizationInfo>
          </xsl:if>
          <xsl:if test="$lanes and $SwimLaneType = '2'">
            <OrganizationUnits>
              <xsl:for-each select="$lanes"><OrganizationUnit><OrganizationUnitName Name="{@Name}"/></OrganizationUnit></xsl:for-each>
            </OrganizationUnits>
          </xsl:if>
          <xsl:if test="$lanes and $SwimLaneType != '2' and $SwimLaneType != '3'">
            <Roles>
              <xsl:for-each select="$lanes"><Role><RoleName Name="{@Name}"/></Role></xsl:for-each>
            </Roles>
          </xsl:if>
          <xsl:if test="$lanes and $SwimLaneType = '3'">
            <Applications>
              <xsl:for-each select="$lanes"><Application><ApplicationName Name="{@Name}"/></Application></xsl:for-each>
            </Applications>
          </xsl:if>
        </OrganizationData>
        <ProcessData>
          <xsl:if test="$tasks">
            <Tasks>
              <xsl:for-each select="$tasks">
                <Task>
                  <TaskName Name="{@Name}"/>
                  <xsl:call-template name="notes"><xsl:with-param name="tag">TaskNotes</xsl:with-param></xsl:call-template>
                </Task>
              </xsl:for-each>
            </Tasks>
          </xsl:if>
          <xsl:if test="$decisions">
            <Decisions>
              <xsl:for-each select="$decisions">
                <Decision>
                  <DecisionName Name="{@Name}"/>
                  <xsl:call-template name="notes"><xsl:with-param name="tag">DecisionNotes</xsl:with-param></xsl:call-template>
                  <DecisionType Type="Multiple"/>
                  <xsl:if test="Transitions/Transition">
                    <Choices>
                      <xsl:for-each select="Transitions/Transition">
                        <Choice><ChoiceName><xsl:attribute name="Name"><xsl:call-template name="choiceName"/></xsl:attribute></ChoiceName></Choice>
                      </xsl:for-each>
                    </Choices>
                  </xsl:if>
                </Decision>
              </xsl:for-each>
            </Decisions>
          </xsl:if>
        </ProcessData>
      </RepositoryData>
      <xsl:if test="$activityModels or $useCaseDiagrams">
        <Processes>
          <xsl:apply-templates select="$activityModels" mode="process"/>
          <xsl:apply-templates select="$useCaseDiagrams" mode="process"/>
        </Processes>
      </xsl:if>
    </BRVL>
  </xsl:template>

  <!-- ===== Pieces every process uses ===== -->

  <xsl:template name="notes">
    <xsl:param name="tag"/>
    <xsl:if test="@Documentation != ''">
      <xsl:element name="{$tag}"><Notes><xsl:value-of select="@Documentation"/></Notes></xsl:element>
    </xsl:if>
  </xsl:template>

  <xsl:template name="processHead">
    <xsl:param name="name"/>
    <xsl:param name="notes"/>
    <ProcessName Name="{$name}"/>
    <xsl:if test="$notes != ''"><ProcessNotes><Notes><xsl:value-of select="$notes"/></Notes></ProcessNotes></xsl:if>
    <ProcessType Type="StandardProcess"/>
    <ExportType Type="Process"/>
    <DataFlow/>
    <ViewOptions>
      <TaskObjectViewOptions/>
      <PhiObjectViewOptions/>
      <ExternalProcessObjectViewOptions/>
      <ProcessObjectViewOptions/>
      <DecisionObjectViewOptions/>
      <ChoiceObjectViewOptions/>
      <ExternalEntityObjectViewOptions/>
    </ViewOptions>
  </xsl:template>

  <!-- A task's record number: how many tasks of the same name come before it in its process. -->
  <xsl:template name="taskNumber">
    <xsl:param name="before"/>
    <xsl:if test="$before &gt; 0"><xsl:value-of select="format-number($before, '00')"/></xsl:if>
  </xsl:template>

  <!-- A task object: name, record number, notes, lane, and the durations, containers and automation
       every task object has. -->
  <xsl:template name="taskObject">
    <xsl:param name="number"/>
    <xsl:param name="lane"/>
    <TaskObject>
      <TaskName Name="{@Name}"/>
      <xsl:if test="$number != ''"><TaskRN RN="{$number}"/></xsl:if>
      <xsl:call-template name="notes"><xsl:with-param name="tag">TaskNotes</xsl:with-param></xsl:call-template>
      <xsl:if test="$lane != '' and $SwimLaneType = '3'"><ApplicationName Name="{$lane}"/></xsl:if>
      <xsl:if test="$lane != '' and $SwimLaneType = '2'"><OrganizationUnitName Name="{$lane}"/></xsl:if>
      <xsl:if test="$lane != '' and $SwimLaneType != '2' and $SwimLaneType != '3'"><RoleName Name="{$lane}"/></xsl:if>
      <ElapsedDuration><Duration Value="0" Unit="Minute"/></ElapsedDuration>
      <WorkingDuration><Duration Value="0" Unit="Minute"/></WorkingDuration>
      <TaskInputContainer/>
      <TaskOutputContainer/>
      <TaskAutomation><StartExecution Type="Manual"/><EndExecution Type="Manual"/></TaskAutomation>
    </TaskObject>
  </xsl:template>

  <!-- A choice: named after its transition, else after the transition's event, else by its place. -->
  <xsl:template name="choiceName">
    <xsl:choose>
      <xsl:when test="@Name != ''"><xsl:value-of select="@Name"/></xsl:when>
      <xsl:when test="Event/@Name != ''"><xsl:value-of select="Event/@Name"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="concat('Choice ', count(preceding-sibling::Transition) + 1)"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- ===== Process and activity models ===== -->

  <xsl:template match="StateModel" mode="process">
    <xsl:variable name="diagram" select="StateActivityDiagrams/StateActivityDiagram[@diagram_type = '1'][1]"/>
    <Process>
      <xsl:call-template name="processHead">
        <xsl:with-param name="name">
          <xsl:choose>
            <xsl:when test="$diagram/@Name != ''"><xsl:value-of select="$diagram/@Name"/></xsl:when>
            <xsl:otherwise><xsl:value-of select="@Name"/></xsl:otherwise>
          </xsl:choose>
        </xsl:with-param>
      </xsl:call-template>
      <xsl:if test="Activities/Activity or States/State[@Type = '0']">
        <TaskObjects>
          <xsl:for-each select="Activities/Activity | States/State[@Type = '0']">
            <xsl:call-template name="taskObject">
              <xsl:with-param name="number"><xsl:call-template name="stateNumber"/></xsl:with-param>
              <xsl:with-param name="lane" select="../../SwimLanes/SwimLane[@OID = current()/@swimlane]/@Name"/>
            </xsl:call-template>
          </xsl:for-each>
        </TaskObjects>
      </xsl:if>
      <xsl:if test="Decisions/Decision">
        <DecisionObjects>
          <xsl:for-each select="Decisions/Decision">
            <DecisionObject>
              <DecisionName Name="{@Name}"/>
              <xsl:variable name="number"><xsl:call-template name="stateNumber"/></xsl:variable>
              <xsl:if test="$number != ''"><DecisionRN RN="{$number}"/></xsl:if>
              <xsl:call-template name="notes"><xsl:with-param name="tag">DecisionNotes</xsl:with-param></xsl:call-template>
              <DecisionType Type="Multiple"/>
              <xsl:if test="Transitions/Transition">
                <ChoiceObjects>
                  <xsl:for-each select="Transitions/Transition">
                    <ChoiceObject>
                      <ChoiceName><xsl:attribute name="Name"><xsl:call-template name="choiceName"/></xsl:attribute></ChoiceName>
                      <xsl:variable name="share" select="normalize-space(substring-before(Event/@Condition, '%'))"/>
                      <xsl:if test="$share != '' and number($share) = number($share)">
                        <ChoicePercent Percent="{number($share)}"/>
                      </xsl:if>
                    </ChoiceObject>
                  </xsl:for-each>
                </ChoiceObjects>
              </xsl:if>
            </DecisionObject>
          </xsl:for-each>
        </DecisionObjects>
      </xsl:if>
      <xsl:variable name="connected" select="(Activities/Activity | Decisions/Decision | States/State)/Transitions/Transition[key('element', @Client)]"/>
      <xsl:if test="$connected">
        <Connectors>
          <xsl:for-each select="$connected">
            <Connector>
              <Source><xsl:call-template name="end"><xsl:with-param name="side">Source</xsl:with-param><xsl:with-param name="node" select="../.."/></xsl:call-template></Source>
              <Target><xsl:call-template name="end"><xsl:with-param name="side">Target</xsl:with-param><xsl:with-param name="node" select="key('element', @Client)[1]"/></xsl:call-template></Target>
              <xsl:if test="../../self::Decision">
                <ConnectorChoice><ChoiceName><xsl:attribute name="Name"><xsl:call-template name="choiceName"/></xsl:attribute></ChoiceName></ConnectorChoice>
              </xsl:if>
              <ConnectorType Type="Control"/>
              <ConnectorLayout/>
            </Connector>
          </xsl:for-each>
        </Connectors>
      </xsl:if>
      <xsl:if test="@Documentation != ''">
        <AnnotationObjects>
          <AnnotationObject><AnnotationNotes><Notes><xsl:value-of select="@Documentation"/></Notes></AnnotationNotes></AnnotationObject>
        </AnnotationObjects>
      </xsl:if>
    </Process>
  </xsl:template>

  <!-- The record number of a task or decision of a state model: its place among those of its name. -->
  <xsl:template name="stateNumber">
    <xsl:variable name="name" select="@Name"/>
    <xsl:variable name="before">
      <xsl:choose>
        <xsl:when test="self::Decision"><xsl:value-of select="count(preceding-sibling::Decision[@Name = $name])"/></xsl:when>
        <xsl:when test="self::State"><xsl:value-of select="count(../../Activities/Activity[@Name = $name]) + count(preceding-sibling::State[@Type = '0'][@Name = $name])"/></xsl:when>
        <xsl:otherwise><xsl:value-of select="count(preceding-sibling::Activity[@Name = $name])"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:call-template name="taskNumber"><xsl:with-param name="before" select="$before"/></xsl:call-template>
  </xsl:template>

  <!-- A connector end: the shape's name, record number and kind; start and end states are stops
       named "Stop", numbered by their place among the state model's stops. -->
  <xsl:template name="end">
    <xsl:param name="side"/>
    <xsl:param name="node"/>
    <xsl:for-each select="$node">
      <xsl:variable name="stop" select="self::State and @Type != '0'"/>
      <xsl:variable name="number">
        <xsl:choose>
          <xsl:when test="$stop"><xsl:call-template name="taskNumber"><xsl:with-param name="before" select="count(preceding-sibling::State[@Type != '0'])"/></xsl:call-template></xsl:when>
          <xsl:otherwise><xsl:call-template name="stateNumber"/></xsl:otherwise>
        </xsl:choose>
      </xsl:variable>
      <xsl:element name="{$side}Name">
        <xsl:attribute name="Name">
          <xsl:choose>
            <xsl:when test="$stop">Stop</xsl:when>
            <xsl:otherwise><xsl:value-of select="@Name"/></xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:element>
      <xsl:if test="$number != ''"><xsl:element name="{$side}RN"><xsl:attribute name="RN"><xsl:value-of select="$number"/></xsl:attribute></xsl:element></xsl:if>
      <xsl:element name="{$side}Type">
        <xsl:attribute name="Type">
          <xsl:choose>
            <xsl:when test="$stop">Stop</xsl:when>
            <xsl:when test="self::Decision">DecisionObject</xsl:when>
            <xsl:otherwise>TaskObject</xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
      </xsl:element>
    </xsl:for-each>
  </xsl:template>

  <!-- ===== Task and use-case models ===== -->

  <xsl:template match="UseCaseDiagram" mode="process">
    <xsl:variable name="diagram" select="."/>
    <Process>
      <xsl:call-template name="processHead">
        <xsl:with-param name="name" select="@Name"/>
        <xsl:with-param name="notes" select="@Documentation"/>
      </xsl:call-template>
      <xsl:variable name="useCases" select="key('element', UseCaseRefs/UseCaseRef/@ID)[self::UseCase]"/>
      <xsl:if test="$useCases">
        <TaskObjects>
          <xsl:for-each select="$useCases">
            <xsl:variable name="oid" select="@OID"/>
            <!-- The actor of the use case: the other end of an association with it. -->
            <xsl:variable name="roles" select="//Association/*[@class = $oid]"/>
            <xsl:variable name="actor" select="key('element', ($roles/preceding-sibling::* | $roles/following-sibling::*)/@class)[self::Class][@Type != '0'][1]"/>
            <xsl:call-template name="taskObject">
              <xsl:with-param name="number"><xsl:call-template name="taskNumber"><xsl:with-param name="before" select="count($useCases[@Name = current()/@Name][count(. | current()/preceding::UseCase) = count(current()/preceding::UseCase)])"/></xsl:call-template></xsl:with-param>
              <xsl:with-param name="lane" select="$actor/@Name"/>
            </xsl:call-template>
          </xsl:for-each>
        </TaskObjects>
      </xsl:if>
    </Process>
  </xsl:template>

</xsl:stylesheet>
